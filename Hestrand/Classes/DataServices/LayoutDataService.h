// Search layouts of object types: answered from per-type cache entries ("OPS_Layout_" + the object API
// name, the layout with its download time) where it can, the missing types fetched with one request
// ("/services/data/v50.0/search/layout?q=<names joined by ','>") and cached under their `objectType`.
// An entry older than the cache timeout is removed when read but still served for that one lookup.
//
// Thread safety: may be called from any thread. The cache pass and an all-cached completion run on the
// caller's thread; after a download, decoding, the completion and the saves run on the transport's
// thread. Network callbacks hold the service weakly: when it is gone nothing is logged or saved, but the
// completion is still called.
#pragma once

#include "Hestrand/Classes/DataServices/KObjectsDataServiceError.h"
#include "Hestrand/Classes/DataServices/RequiredAPI.h"
#include "Hestrand/Classes/Models/ObjectLayoutInfo.h"
#include "Hestrand/Export.h"
#include "Platform/Foundation/Clock.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace hestrand {

class HESTRAND_EXPORT LayoutDataService : public std::enable_shared_from_this<LayoutDataService> {
public:
    using LayoutCompletion =
        std::function<void(std::optional<std::vector<ObjectLayoutInfo>>, std::optional<KObjectsDataServiceError>)>;

    static constexpr const char* kKeyPrefix = "OPS_Layout_";

    // The service shares `clock`: a network answer may keep the service alive past its owner.
    // REQUIRES: the capabilities of `api` are set.
    static std::shared_ptr<LayoutDataService> create(
        RequiredAPI api, double cacheTimeout,
        std::shared_ptr<platform::foundation::Clock> clock = platform::foundation::Clock::sharedSystem());
    LayoutDataService(const LayoutDataService&) = delete;
    LayoutDataService& operator=(const LayoutDataService&) = delete;

    // Always hands `completion` (when given) a list, exactly once:
    // - every name cached (an empty list included): the cached layouts in name order, no error, before
    //   returning;
    // - after a download of the missing names: the downloaded layouts followed by the cached ones;
    // - when the download fails: the cached layouts and `network` (no data) or `decoding`.
    void layoutForApiName(const std::vector<std::string>& apiNames, LayoutCompletion completion);

private:
    LayoutDataService(RequiredAPI api, double cacheTimeout, std::shared_ptr<platform::foundation::Clock> clock);

    void getLayoutFromNetwork(const std::vector<std::string>& names, LayoutCompletion completion);
    std::optional<ObjectLayoutInfo> load(const std::string& key);
    void saveLayouts(const std::vector<ObjectLayoutInfo>& layouts);
    void save(const std::string& key, const ObjectLayoutInfo& layout);
    void log(const std::string& message, tessaline::LogLevel level) const;

    const std::shared_ptr<tessaline::Network> network_;
    const std::shared_ptr<tessaline::Cache> cache_;
    const std::shared_ptr<tessaline::Logger> logger_;
    const double cacheTimeout_;
    const std::shared_ptr<platform::foundation::Clock> clock_;
};

}  // namespace hestrand
