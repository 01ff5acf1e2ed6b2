// The registry interface of the icon service: turns an icon URL into an image. Found under
// Orvessel::serviceIdentifier().
//
// Thread safety: as the implementation states.
#pragma once

#include "Orvessel/Classes/DefaultImageInfo.h"
#include "Orvessel/Classes/IconResponse.h"
#include "Orvessel/Export.h"
#include "Platform/Foundation/UUID.h"
#include "Tessaline/Service.h"

#include <functional>
#include <optional>
#include <string>

namespace orvessel {

class ORVESSEL_EXPORT OrvesselProviding : public tessaline::Service {
public:
    using Completion = std::function<void(IconResponse)>;

    // Starts one fetch and returns its request id at once; `completion` is called exactly once, on any
    // thread. With `defaultImageInfo`, a failed fetch may answer a fallback icon.
    virtual platform::foundation::UUID fetchImageBy(const std::string& iconUrl,
                                                    std::optional<DefaultImageInfo> defaultImageInfo,
                                                    Completion completion) = 0;
    // The same without a fallback icon.
    platform::foundation::UUID fetchImageBy(const std::string& iconUrl, Completion completion) {
        return fetchImageBy(iconUrl, std::nullopt, std::move(completion));
    }
    // Cancels the fetch with that id: if its download is in flight, its answer is dropped and the fetch
    // reports requestCleared. A fetch that has not started downloading, or has ended, is not affected.
    virtual void cancelFetch(const platform::foundation::UUID& id) = 0;
};

}  // namespace orvessel
