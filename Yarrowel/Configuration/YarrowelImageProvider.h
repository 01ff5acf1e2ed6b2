// What the host implements to have action icons fetched by URL.
//
// Thread safety: image() may be called on any thread; the provider may complete on any thread.
#pragma once

#include "Platform/Foundation/URL.h"
#include "Platform/UI/Image.h"
#include "Yarrowel/Export.h"

#include <functional>
#include <optional>
#include <string>

namespace yarrowel {

class YARROWEL_EXPORT YarrowelImageProvider {
public:
    using Completion = std::function<void(std::optional<platform::ui::Image>)>;

    virtual ~YarrowelImageProvider() = default;
    // Fetches the icon at `url`; `cacheKey` ("action_bar_image_key_" + the action's API name) names one
    // action's icon across bars and sheets. Calls the completion exactly once, with the image or with none,
    // before returning or later, on any thread.
    virtual void image(const platform::foundation::URL& url, const std::string& cacheKey, Completion completion) = 0;
};

}  // namespace yarrowel
