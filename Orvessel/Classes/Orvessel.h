// The registry service "Orvessel" (version 1): turns an icon URL into an image. It answers from the
// platform cache when the bytes are there (key: the SHA-256 of the URL's text, 64 lower-case hex
// digits), else downloads them over its icon network, keeps them in the cache when they decode as an
// image, and answers every fetch with exactly one IconResponse. A failed fetch may answer the design
// system's standard icon instead of nothing (see DefaultImageInfo).
//
// Fetches run concurrently on the queue "Orvessel.queue"; the table of downloads in flight is guarded
// by the queue "Orvessel.threadSafe.queue" (writes as barriers, reads in parallel). A cancellation
// removes the fetch from that table; when its answer arrives, the fetch reports requestCleared and
// the answer is neither cached nor reported. Cached icons never expire: `cacheTimeout` is kept for the
// host's information only, as the cache holds no time stamps.
//
// Work items and network answers hold the service weakly. If it is gone before a fetch starts, the
// fetch reports requestCleared; if it is gone when the answer arrives, the fetch reports its outcome
// without fallback icon, saving or logging.
//
// Thread safety: every operation may be called from any thread. Completions run on "Orvessel.queue"
// (invalid URL, cache hit) or on the icon network's callback thread (download outcomes), never while
// the service holds a lock.
#pragma once

#include "Orvessel/Classes/OrvesselProviding.h"
#include "Orvessel/Export.h"
#include "Platform/Foundation/Data.h"
#include "Platform/Foundation/Error.h"
#include "Platform/Foundation/URL.h"
#include "Tessaline/NetRequest.h"
#include "Tessaline/ServiceIdentifier.h"

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace platform::dispatch {
class DispatchQueue;
}
namespace tessaline {
class Cache;
class Instrumentation;
class Logger;
class Network;
class PlatformAPI;
}  // namespace tessaline

namespace orvessel {

class ORVESSEL_EXPORT Orvessel : public OrvesselProviding, public std::enable_shared_from_this<Orvessel> {
    struct Token {};

public:
    // ("Orvessel", 1).
    static tessaline::ServiceIdentifier serviceIdentifier();

    // The service over the platform API's logger, cache and instrumentation, downloading through an
    // IconNetwork for the SDK's current user (which may be absent: then every download fails) with the
    // default user agent; `trustedDomainSuffixes` are the maker's domain suffixes that may receive the
    // user's credentials besides the user's own hosts. Returns null, without logging, when the platform
    // API lacks a logger, a cache or an instrumentation. Throws platform::net::NetError when the SDK's
    // network configuration holds an unusable trust anchor.
    static std::shared_ptr<Orvessel> make(const std::shared_ptr<tessaline::PlatformAPI>& platformAPI,
                                          double cacheTimeout, std::vector<std::string> trustedDomainSuffixes = {});
    // The service over the given parts. REQUIRES: none is null (else throws std::invalid_argument).
    static std::shared_ptr<Orvessel> make(std::shared_ptr<tessaline::Cache> cache,
                                          std::shared_ptr<tessaline::Logger> logger,
                                          std::shared_ptr<tessaline::Instrumentation> instrumentation,
                                          std::shared_ptr<tessaline::Network> iconNetwork, double cacheTimeout);

    Orvessel(Token, std::shared_ptr<tessaline::Cache> cache, std::shared_ptr<tessaline::Logger> logger,
             std::shared_ptr<tessaline::Instrumentation> instrumentation,
             std::shared_ptr<tessaline::Network> iconNetwork, double cacheTimeout);
    ~Orvessel() override;
    Orvessel(const Orvessel&) = delete;
    Orvessel& operator=(const Orvessel&) = delete;

    // Does nothing: the service is complete from its creation.
    void configure(std::shared_ptr<tessaline::PlatformAPI> platformAPI) override;

    // The downloads in flight that nobody has cancelled, by request id text.
    virtual std::map<std::string, tessaline::NetRequest> runningRequests() const;
    // Replaces the table (a barrier on the guard queue, ordered with fetches and cancellations).
    virtual void setRunningRequests(std::map<std::string, tessaline::NetRequest> requests);

    using OrvesselProviding::fetchImageBy;
    platform::foundation::UUID fetchImageBy(const std::string& iconUrl,
                                            std::optional<DefaultImageInfo> defaultImageInfo,
                                            Completion completion) override;
    void cancelFetch(const platform::foundation::UUID& id) override;

    // The cache key of an icon URL: SHA-256 of its absolute text, 64 lower-case hex digits.
    static std::string hashed256(const platform::foundation::URL& url);

    const std::shared_ptr<tessaline::Logger>& logger() const { return logger_; }
    const std::shared_ptr<tessaline::Cache>& cache() const { return cache_; }
    const std::shared_ptr<tessaline::Instrumentation>& instrumentation() const { return instrumentation_; }
    double cacheTimeout() const { return cacheTimeout_; }
    const std::shared_ptr<tessaline::Network>& iconNetwork() const { return iconNetwork_; }

private:
    void fetchImage(const platform::foundation::UUID& id, const std::string& iconUrl,
                    const std::optional<DefaultImageInfo>& defaultImageInfo, Completion completion);
    void handleAnswer(const platform::foundation::UUID& id, const platform::foundation::URL& url,
                      const std::optional<DefaultImageInfo>& defaultImageInfo,
                      std::optional<platform::foundation::Data> data, platform::foundation::ErrorPtr error,
                      const Completion& completion);
    static tessaline::NetRequest request(const platform::foundation::URL& url);
    static std::optional<outside::marrowind::Image> defaultImage(const std::optional<DefaultImageInfo>& info);
    std::optional<outside::marrowind::Image> load(const platform::foundation::URL& url) const;
    void save(const platform::foundation::URL& url, const platform::foundation::Data& imageData) const;
    bool isRunning(const platform::foundation::UUID& id) const;
    void clearRunningRequest(const platform::foundation::UUID& id);
    void log(const std::string& message, bool isError) const;

    const std::shared_ptr<tessaline::Logger> logger_;
    const std::shared_ptr<tessaline::Cache> cache_;
    const std::shared_ptr<tessaline::Instrumentation> instrumentation_;
    const double cacheTimeout_;
    const std::shared_ptr<tessaline::Network> iconNetwork_;
    const std::shared_ptr<platform::dispatch::DispatchQueue> queue_;
    const std::shared_ptr<platform::dispatch::DispatchQueue> threadSafeDictQueue_;
    // Touched only by blocks of threadSafeDictQueue_.
    std::map<std::string, tessaline::NetRequest> runningRequests_;
};

}  // namespace orvessel
