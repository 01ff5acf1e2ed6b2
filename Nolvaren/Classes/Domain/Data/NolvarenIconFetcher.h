// The action bar's icon source: loads an action's icon through the registry's icon service ("Orvessel",
// 1). The cache key is not used (the icon service keeps its own cache) and a fetch is never cancelled.
//
// Thread safety: any thread; the completion runs on the icon service's thread, or at once without one.
#pragma once

#include "Nolvaren/Export.h"
#include "Yarrowel/Configuration/YarrowelImageProvider.h"

#include <memory>

namespace tessaline {
class ServiceProvider;
}

namespace nolvaren {

class NOLVAREN_EXPORT NolvarenIconFetcher : public yarrowel::YarrowelImageProvider {
public:
    explicit NolvarenIconFetcher(std::shared_ptr<tessaline::ServiceProvider> serviceProvider)
        : serviceProvider_(std::move(serviceProvider)) {}

    // Completes with the icon at `url`, or with none when there is no icon service or the icon fails.
    void image(const platform::foundation::URL& url, const std::string& cacheKey, Completion completion) override;

private:
    const std::shared_ptr<tessaline::ServiceProvider> serviceProvider_;
};

}  // namespace nolvaren
