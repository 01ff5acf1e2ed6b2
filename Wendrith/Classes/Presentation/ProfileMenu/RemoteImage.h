// The signed-in user's avatar in the profile menu: the picture fetched through the registry's icon
// service ("Orvessel", 1), else the bundle's "defaultavatar" placeholder (nothing when that is missing),
// drawn 32 by 32 with corners rounded by 18.
//
// While no picture is held, a rendering starts a fetch unless one of this view's fetches is still under
// way, so a view runs at most one at a time. The answer is written on the main queue; an answer without
// a picture writes nothing, so it does not re-render the view into another fetch: the placeholder stays
// and the next rendering asks again. A missing URL, service provider or icon service fetches nothing.
//
// Thread safety: built on the main thread; the icon service may answer on any thread.
#pragma once

#include "Platform/Declarative/Component.h"
#include "Platform/Foundation/URL.h"
#include "Wendrith/Export.h"

#include <memory>
#include <optional>
#include <string>

namespace tessaline {
class PlatformAPI;
}

namespace wendrith {

class WENDRITH_EXPORT RemoteImage : public platform::declarative::Component {
public:
    RemoteImage(std::optional<platform::foundation::URL> imageURL, std::shared_ptr<tessaline::PlatformAPI> platformAPI)
        : imageURL_(std::move(imageURL)), platformAPI_(std::move(platformAPI)) {}

    platform::declarative::Element body(platform::declarative::BuildContext& ctx) const override;
    std::string debugName() const override { return "RemoteImage"; }

private:
    std::optional<platform::foundation::URL> imageURL_;
    std::shared_ptr<tessaline::PlatformAPI> platformAPI_;
};

}  // namespace wendrith
