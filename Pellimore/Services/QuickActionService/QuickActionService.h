// The registry service "QuickActionService" (version 1): fetches, per object API name, the quick actions
// that the platform offers for records of that object, keeps each object's raw answer in the platform
// cache (key: the request type's raw text followed by the object name, e.g. "AllAccount"), and answers
// with the actions implemented as platform web components ("VelmoraWebComponent...").
//
// The service is made empty and gets its network, cache and logger from `configure`. It keeps no state
// between calls; a call's result map and error slot live as long as that call.
//
// Thread safety: every operation may be called from any thread. A fetch's final callback runs on the
// main queue, except the immediate failure of a request that cannot be built, which runs on the calling
// thread. Request completions of one call may arrive on several threads; the call serialises them.
// REQUIRES: the service is owned by a std::shared_ptr while it fetches (answers hold it weakly).
#pragma once

#include "Pellimore/Export.h"
#include "Pellimore/Services/QuickActionService/QuickActionRequestType.h"
#include "Pellimore/Services/QuickActionService/QuickActionServicing.h"
#include "Platform/Foundation/Data.h"
#include "Tessaline/NetRequest.h"
#include "Tessaline/Network.h"
#include "Tessaline/QuickAction.h"
#include "Tessaline/ServiceIdentifier.h"

#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace tessaline {
class Cache;
class Logger;
class Network;
}  // namespace tessaline

namespace platform::dispatch {
class DispatchGroup;
}

namespace pellimore {

class PELLIMORE_EXPORT QuickActionService : public QuickActionServicing,
                                            public std::enable_shared_from_this<QuickActionService> {
public:
    // ("QuickActionService", 1).
    static tessaline::ServiceIdentifier serviceIdentifier();

    // Network, cache and logger all empty.
    QuickActionService();
    ~QuickActionService() override;
    QuickActionService(const QuickActionService&) = delete;
    QuickActionService& operator=(const QuickActionService&) = delete;

    // Copies the platform API's network, cache and logger (each may be empty).
    void configure(std::shared_ptr<tessaline::PlatformAPI> platformAPI) override;

    virtual std::shared_ptr<tessaline::Network> network() const;
    virtual void setNetwork(std::shared_ptr<tessaline::Network> network);
    virtual std::shared_ptr<tessaline::Cache> cache() const;
    virtual void setCache(std::shared_ptr<tessaline::Cache> cache);
    virtual std::shared_ptr<tessaline::Logger> logger() const;
    virtual void setLogger(std::shared_ptr<tessaline::Logger> logger);

    // For each name in order: a cached list when `useCacheIfAvailable` and the cached answer yields a
    // non-empty list, else one request through the network (all requests go out before any answer is
    // awaited). When every answer is in, the callback gets, on the main queue, the last network error
    // that arrived, or success with the map and whether any list came from the cache. A name whose
    // request cannot be built fails the call at once, on the calling thread; nothing follows then.
    void fetchQuickActions(const std::vector<std::string>& objectApiNames, QuickActionRequestType requestType,
                           bool useCacheIfAvailable, Callback callback) override;

    // The GET request for the object's quick actions, marked as requiring authentication; nothing when
    // no URL can be formed (an empty object name, or "." or "..", which would name another resource).
    // The name enters the `All` path as one percent-encoded segment and the `MasterLayout` query as a
    // quoted literal with "'" and "\" escaped, so it never changes the request's structure.
    virtual std::optional<tessaline::NetRequest> getRequestForType(QuickActionRequestType requestType,
                                                                   const std::string& objectApiName) const;
    // The list that the cached answer for the object yields (possibly empty); nothing when no cache is
    // configured or it holds no answer for the object.
    virtual std::optional<std::vector<tessaline::QuickAction>> fetchCachedQuickActionsForType(
        QuickActionRequestType requestType, const std::string& objectApiName) const;
    // The web-component quick actions of an `All` answer that belong to the object; an empty list (and
    // an error log line) when the body does not decode.
    virtual std::vector<tessaline::QuickAction> processAllQuickActionsResponse(const platform::foundation::Data& data,
                                                                               const std::string& objectApiName) const;
    // The same for a `MasterLayout` answer, each action with its label, image URL, primary colour and
    // icon size attributes.
    virtual std::vector<tessaline::QuickAction> processMasterLayoutQuickActionsResponse(
        const platform::foundation::Data& data, const std::string& objectApiName) const;

    // The cache key of an object's answer: the request type's raw text followed by the object name.
    static std::string cacheKey(QuickActionRequestType requestType, const std::string& objectApiName);
    // The query text that selects the record layout's platform actions of the object.
    static std::string masterLayoutQuery(const std::string& objectApiName);

private:
    struct FetchCall;

    std::vector<tessaline::QuickAction> processResponse(QuickActionRequestType requestType,
                                                        const platform::foundation::Data& data,
                                                        const std::string& objectApiName) const;
    // The network completion of one request of `call`: counted once in `group`. A completion dropped
    // uncalled fails the call while the service lives; once the service is gone it only lets the call go.
    static tessaline::Network::SendRequestCompletion answerOnce(
        const std::weak_ptr<QuickActionService>& weakSelf, const std::shared_ptr<FetchCall>& call,
        const std::shared_ptr<platform::dispatch::DispatchGroup>& group, QuickActionRequestType requestType,
        const std::string& objectApiName);
    static void handleAnswer(const std::weak_ptr<QuickActionService>& weakSelf, const std::shared_ptr<FetchCall>& call,
                             QuickActionRequestType requestType, const std::string& objectApiName,
                             std::optional<platform::foundation::Data> data, platform::foundation::ErrorPtr error);

    mutable std::mutex mutex_;
    std::shared_ptr<tessaline::Network> network_;
    std::shared_ptr<tessaline::Cache> cache_;
    std::shared_ptr<tessaline::Logger> logger_;
};

}  // namespace pellimore
