// Compact layouts of object types: answered from per-type cache entries ("OPS_CompactLayout_" + the
// object API name, the layout with its download time) when every requested layout is fresh; otherwise
// the names without a fresh entry are fetched with one request ("/services/data/v53.0/compactLayouts"),
// then one XOQL name-field query ("/services/data/v53.0/query") finds the name field of every object
// type that a reference field points to, and those fields are renamed "<relationship>.<name field>".
// Layouts are cached only after that query succeeded.
//
// Every call is answered exactly once, also when calls overlap (each keeps its own name-field query)
// and when the service is destroyed first: the destructor answers the calls still pending with the
// layouts they have so far and no error.
//
// Thread safety: may be called from any thread. The cache pass and an all-fresh completion run on the
// caller's thread; later steps and the completion run on the transport's thread (or on the destroying
// thread for calls the destructor answers).
#pragma once

#include "Hestrand/Classes/DataServices/KObjectsDataServiceError.h"
#include "Hestrand/Classes/DataServices/RequiredAPI.h"
#include "Hestrand/Classes/Models/ObjectCompactLayoutInfo.h"
#include "Hestrand/Export.h"
#include "Platform/Foundation/Clock.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace hestrand {

class HESTRAND_EXPORT CompactLayoutDataService : public std::enable_shared_from_this<CompactLayoutDataService> {
public:
    using CompactLayoutCompletion = std::function<void(std::optional<std::vector<ObjectCompactLayoutInfo>>,
                                                       std::optional<KObjectsDataServiceError>)>;

    static constexpr const char* kKeyPrefix = "OPS_CompactLayout_";

    // The service shares `clock`: a network answer may keep the service alive past its owner.
    // REQUIRES: the capabilities of `api` are set.
    static std::shared_ptr<CompactLayoutDataService> create(
        RequiredAPI api, double cacheTimeout,
        std::shared_ptr<platform::foundation::Clock> clock = platform::foundation::Clock::sharedSystem());
    // Answers the calls still waiting for the platform.
    ~CompactLayoutDataService();
    CompactLayoutDataService(const CompactLayoutDataService&) = delete;
    CompactLayoutDataService& operator=(const CompactLayoutDataService&) = delete;

    // Hands `completion` (when given) a list, exactly once:
    // - every name fresh in the cache (an empty list included): those layouts in name order, no error,
    //   before returning;
    // - after a fetch: the fetched layouts (in the answer's order) followed by the fresh cached ones, no
    //   error, whether or not the name-field query succeeded;
    // - when the fetch fails: every cached layout of the names, expired ones included, with `network`
    //   (no data) or `decoding`.
    void compactLayoutForApiName(const std::vector<std::string>& apiNames, CompactLayoutCompletion completion);

private:
    struct Call;
    struct CachedLayout {
        bool expired;
        ObjectCompactLayoutInfo layout;
    };

    CompactLayoutDataService(RequiredAPI api, double cacheTimeout, std::shared_ptr<platform::foundation::Clock> clock);

    std::optional<CachedLayout> load(const std::string& key);
    void getCompactLayoutFromNetwork(const std::shared_ptr<Call>& call, const std::vector<std::string>& names);
    void queryNameFields(const std::shared_ptr<Call>& call, const std::vector<std::string>& names,
                         const std::string& references);
    // The fetch of `call` ended: with layouts, or without them and with the error (if any).
    void fetchCompleted(const std::shared_ptr<Call>& call, std::optional<std::vector<ObjectCompactLayoutInfo>> fetched,
                        std::optional<KObjectsDataServiceError> error);
    void finish(const std::shared_ptr<Call>& call, std::vector<ObjectCompactLayoutInfo> layouts,
                std::optional<KObjectsDataServiceError> error);
    void saveCompactLayouts(const std::vector<ObjectCompactLayoutInfo>& layouts);
    void log(const std::string& message, tessaline::LogLevel level) const;

    const std::shared_ptr<tessaline::Network> network_;
    const std::shared_ptr<tessaline::Cache> cache_;
    const std::shared_ptr<tessaline::Logger> logger_;
    const double cacheTimeout_;
    const std::shared_ptr<platform::foundation::Clock> clock_;

    std::mutex mutex_;  // guards pending_ and nextCallId_
    std::map<std::uint64_t, std::shared_ptr<Call>> pending_;
    std::uint64_t nextCallId_ = 1;
};

}  // namespace hestrand
