/*
 * Delivers decoded layout documents, choosing between the app bundle, the network and the cache.
 * The public class forwards to a shared Core, which background work holds so that it can finish
 * after the provider is gone. A request goes straight to the bundle or through one of two cache
 * policies; both reach the network by fetchUEM, and what it returns is decoded before it may enter
 * the cache. Failures of the network-first route pass through fallBack, which picks a cached or
 * bundled copy. The raw bytes are cached, not the decoded object, so each cache read decodes
 * again.
 */
#include "Kestrimo/Service/UEMProvider.h"

#include "Kestrimo/Service/CapturedError.h"
#include "Kestrimo/Service/KestrimoError.h"
#include "Kestrimo/Service/UEMMobileBuilderExecutor.h"
#include "Kestrimo/Service/UEMRequestExecutor.h"
#include "Kestrimo/UVM/DecodingError.h"
#include "Platform/Dispatch/DispatchQueue.h"
#include "Platform/Foundation/Bundle.h"
#include "Platform/Foundation/UTF8.h"
#include "Tessaline/Cache.h"
#include "Tessaline/Logger.h"
#include "Tessaline/Network.h"

#include <fstream>
#include <mutex>
#include <sstream>
#include <utility>

namespace kestrimo {

using platform::foundation::Data;
using platform::foundation::ErrorPtr;
using platform::foundation::makeError;
using platform::foundation::Result;
using Kind = KestrimoError::Kind;

namespace {

using DecodedResult = UVMDataResult<std::shared_ptr<void>>;
using FetchCompletion = std::function<void(Result<Data>)>;

DecodedResult failure(Kind kind) { return DecodedResult::failure(makeError(KestrimoError(kind))); }

DecodedResult success(std::shared_ptr<void> value, std::optional<KestrimoError> error, bool loadedFromCache) {
    return DecodedResult::success({std::move(value), KestrimoState(std::move(error), loadedFromCache)});
}

// The decoder comes from the caller and may throw; the exception becomes an error result here, so
// it does not escape into a queue or a transport callback.
Result<std::shared_ptr<void>> decodeWith(const UEMProviding::Decoder& decoder, const Data& data) {
    try {
        return Result<std::shared_ptr<void>>::success(decoder(data));
    } catch (...) {
        return Result<std::shared_ptr<void>>::failure(captureCurrentError());
    }
}

// A bundled resource name must stay one file-name component inside the bundle folder.
bool isSingleFileName(const std::string& name) {
    if (name.empty() || name == "." || name == "..") return false;
    // The explicit length 3 keeps the NUL in the search set; without it the string would end
    // before the NUL, and names containing one would pass.
    return name.find_first_of(std::string("/\\\0", 3)) == std::string::npos;
}

// These kinds mean that the channels hold no usable landing page. Other kinds, such as
// fetchUEMFailure, do not lead to the org resource.
bool fallsBackToOrg(Kind kind) {
    return kind == Kind::noCMSChannelContentKey || kind == Kind::noCMSChannelMobileRenditionData ||
           kind == Kind::noCMSChannelFound || kind == Kind::noCMSChannelContent;
}

}  // namespace

// The provider's state and routines, shared with the background work of its requests.
class UEMProvider::Core : public std::enable_shared_from_this<UEMProvider::Core> {
public:
    void configure(std::shared_ptr<tessaline::PlatformAPI> platformAPI) {
        std::lock_guard lock(mutex_);
        api_ = std::move(platformAPI);
    }

    // Returns a copy of the pointer, so the lock is not held while the API is used and a later
    // configure cannot destroy an API in use. The mutex is not recursive: don't call this with it
    // held.
    std::shared_ptr<tessaline::PlatformAPI> api() const {
        std::lock_guard lock(mutex_);
        return api_;
    }

    // The policy matters only for Org and Builder. Local is served on the calling thread, with the
    // completion run before this returns; unsupported sources fail the same way.
    void request(const std::string& appId, UEMDataSource source, UEMDataPolicy policy, const Decoder& decoder,
                 const DecodedCompletion& completion) {
        switch (source) {
            case UEMDataSource::Local: return getLocalUEM(appId, false, decoder, completion);
            case UEMDataSource::Org:
            case UEMDataSource::Builder:
                if (policy == UEMDataPolicy::ReturnCacheAndRefresh) {
                    return getUEMFromCacheAndRefresh(appId, source, decoder, completion);
                }
                return getUEMFromNetworkFallbackToCache(appId, source, decoder, completion);
            case UEMDataSource::Remote:
            case UEMDataSource::Dynamic: break;
        }
        completion(failure(Kind::unsupportedDataSource));
    }

private:
    // With `overrideCache` the file's bytes replace the cache entry, but only once they have
    // decoded. Whatever the decoder reported, the caller sees decodeUEMFailure.
    void getLocalUEM(const std::string& appId, bool overrideCache, const Decoder& decoder,
                     const DecodedCompletion& completion) {
        auto text = loadUEMFromBundle(appId);
        if (!text) return completion(failure(Kind::fetchUEMFailure));
        auto decoded = decodeWith(decoder, *text);
        if (decoded.isFailure()) return completion(failure(Kind::decodeUEMFailure));
        if (overrideCache) cacheUEM(*text, appId);
        completion(success(std::move(decoded.value()), std::nullopt, false));
    }

    static std::optional<std::string> loadUEMFromBundle(const std::string& appId) {
        // Checked before the lookup, because the app id is used as the file name: "a/b" or ".."
        // yields nothing and ends as fetchUEMFailure.
        if (!isSingleFileName(appId)) return std::nullopt;
        auto path = platform::foundation::Bundle::main()->pathForResource(appId, "");
        if (!path) return std::nullopt;
        std::ifstream stream(*path, std::ios::binary);
        if (!stream) return std::nullopt;
        std::ostringstream text;
        text << stream.rdbuf();
        // Text that is not UTF-8 counts as not found, so it never reaches the decoder.
        if (stream.bad() || !platform::foundation::isValidUTF8(text.str())) return std::nullopt;
        return text.str();
    }

    // Null stands for every kind of miss: no API, no cache, no entry, or an entry that no longer
    // decodes. A decoder that returns null therefore also counts as a miss.
    std::shared_ptr<void> getDecodedUEMFromCache(const std::string& appId, const Decoder& decoder) {
        auto api = this->api();
        if (!api || !api->cache()) return nullptr;
        auto data = api->cache()->load(cacheKey(appId));
        if (!data) return nullptr;
        auto decoded = decodeWith(decoder, *data);
        return decoded.isSuccess() ? std::move(decoded.value()) : nullptr;
    }

    void cacheUEM(const Data& data, const std::string& appId) {
        auto api = this->api();
        if (api && api->cache()) api->cache()->save(data, cacheKey(appId));
    }

    void log(const std::string& message, tessaline::LogLevel level) {
        auto api = this->api();
        if (api && api->logger()) api->logger()->log(message, level);
    }

    // A miss turns into the network-first route, so the caller still gets one answer. On a hit the
    // completion runs on the calling thread, and the refreshed document is not delivered: it
    // serves the next request.
    void getUEMFromCacheAndRefresh(const std::string& appId, UEMDataSource source, const Decoder& decoder,
                                   const DecodedCompletion& completion) {
        auto cached = getDecodedUEMFromCache(appId, decoder);
        if (!cached) return getUEMFromNetworkFallbackToCache(appId, source, decoder, completion);
        // The arguments are references, so the task copies them; it may run after this call has
        // returned.
        platform::dispatch::DispatchQueue::global()->async(
            [self = shared_from_this(), appId, source, decoder] { self->refresh(appId, source, decoder); });
        completion(success(std::move(cached), std::nullopt, true));
    }

    // Fetches anew and replaces the cache entry only with bytes that decode; a failure is only logged.
    void refresh(const std::string& appId, UEMDataSource source, const Decoder& decoder) {
        fetchUEM(appId, source, [self = shared_from_this(), appId, decoder](Result<Data> fetched) {
            // From here on, an empty `error` means that nothing has failed so far; a decoding
            // failure fills it in below, and both cases share the log line.
            ErrorPtr error = fetched.isFailure() ? fetched.error() : nullptr;
            if (!error) {
                auto decoded = decodeWith(decoder, fetched.value());
                if (decoded.isSuccess()) return self->cacheUEM(fetched.value(), appId);
                error = decoded.error();
            }
            self->log("Cached UEM returned, but fetch failed, " + error->description(), tessaline::LogLevel::info);
        });
    }

    // The fetch starts on a background queue, so the caller is not held up. The cache is written
    // before the completion runs, so a request made from the completion can already find the new
    // entry.
    void getUEMFromNetworkFallbackToCache(const std::string& appId, UEMDataSource source, const Decoder& decoder,
                                          const DecodedCompletion& completion) {
        platform::dispatch::DispatchQueue::global()->async(
            [self = shared_from_this(), appId, source, decoder, completion] {
                self->fetchUEM(appId, source, [self, appId, decoder, completion](Result<Data> fetched) {
                    if (fetched.isFailure()) return self->fallBack(appId, fetched.error(), decoder, completion);
                    auto decoded = decodeWith(decoder, fetched.value());
                    if (decoded.isFailure()) return self->fallBack(appId, decoded.error(), decoder, completion);
                    self->cacheUEM(fetched.value(), appId);
                    completion(success(std::move(decoded.value()), std::nullopt, false));
                });
            });
    }

    // What a failed fetch or decoding of the network-first routine delivers.
    void fallBack(const std::string& appId, const ErrorPtr& error, const Decoder& decoder,
                  const DecodedCompletion& completion) {
        if (const auto* kestrimoError = asKestrimoError(error)) {
            // noUEMFound skips the cached copy and uses the bundled file, whose bytes then
            // overwrite the cache entry.
            if (kestrimoError->kind() == Kind::noUEMFound) return getLocalUEM(appId, true, decoder, completion);
            return getCachedUEM(appId, *kestrimoError, decoder, completion);
        }
        // The caller learns only that decoding failed, since KestrimoState can carry no error but
        // a KestrimoError. For the same reason other foreign errors, such as the transport's,
        // become fetchUEMFailure below.
        if (dynamic_cast<const DecodingError*>(error.get())) {
            return getCachedUEM(appId, Kind::decodeUEMFailure, decoder, completion);
        }
        getCachedUEM(appId, Kind::fetchUEMFailure, decoder, completion);
    }

    // `previousError` travels only with a cached copy. If noNetwork led here, a hit succeeds with
    // noNetwork as its reason, while a miss fails with fetchUEMFailure.
    void getCachedUEM(const std::string& appId, KestrimoError previousError, const Decoder& decoder,
                      const DecodedCompletion& completion) {
        auto cached = getDecodedUEMFromCache(appId, decoder);
        if (!cached) return completion(failure(Kind::fetchUEMFailure));
        completion(success(std::move(cached), previousError, true));
    }

    // Gets undecoded bytes from the network and leaves the cache alone. Org takes two steps,
    // resource id and then content; Builder uses a new executor for each fetch.
    void fetchUEM(const std::string& appId, UEMDataSource source, FetchCompletion completion) {
        auto api = this->api();
        auto network = api ? api->network() : nullptr;
        // A provider that was not configured ends here too; on the network-first route this still
        // allows a cached copy to be delivered.
        if (!network) return completion(Result<Data>::failure(makeError(KestrimoError(Kind::noNetwork))));
        switch (source) {
            case UEMDataSource::Org:
                return UEMRequestExecutor::getResourceId(
                    appId, network, [network, completion = std::move(completion)](Result<std::string> id) {
                        if (id.isFailure()) return completion(Result<Data>::failure(id.error()));
                        UEMRequestExecutor::getUEM(id.value(), network, completion);
                    });
            case UEMDataSource::Builder: {
                // `api` cannot be null here, because the network was taken from it. The local
                // pointer may go out of scope: the executor's callbacks keep it alive.
                auto executor = std::make_shared<UEMMobileBuilderExecutor>(network, api->logger());
                return executor->getUEM(
                    [self = shared_from_this(), appId, completion = std::move(completion)](Result<Data> fetched) {
                        self->builderFetched(appId, std::move(fetched), completion);
                    });
            }
            case UEMDataSource::Local:
            case UEMDataSource::Remote:
            case UEMDataSource::Dynamic: break;
        }
        completion(Result<Data>::failure(makeError(KestrimoError(Kind::unsupportedDataSource))));
    }

    // Passes a success through and decides what a Builder failure leads to. Errors that are not
    // KestrimoErrors, such as a decoding error, go on unchanged and without a log line.
    void builderFetched(const std::string& appId, Result<Data> fetched, const FetchCompletion& completion) {
        if (fetched.isSuccess()) return completion(std::move(fetched));
        const auto* error = asKestrimoError(fetched.error());
        if (!error) return completion(std::move(fetched));
        if (fallsBackToOrg(error->kind())) {
            log("unable to get .Builder UEM b/c of: " + error->description() + ", falling back to .Org",
                tessaline::LogLevel::warning);
            // This can happen only once per fetch, since the Org branch does not come back through
            // builderFetched.
            return fetchUEM(appId, UEMDataSource::Org, completion);
        }
        log("unable to get .Builder UEM b/c of: " + error->description(), tessaline::LogLevel::warning);
        completion(std::move(fetched));
    }

    // Guards `api_`, which configure may replace while background work reads it.
    mutable std::mutex mutex_;
    std::shared_ptr<tessaline::PlatformAPI> api_;
};

// Core must be owned by a shared_ptr, because its routines call shared_from_this.
UEMProvider::UEMProvider() : core_(std::make_shared<Core>()) {}

UEMProvider::~UEMProvider() = default;

tessaline::ServiceIdentifier UEMProvider::serviceIdentifier() {
    return tessaline::ServiceIdentifier("UEMProviderService", 1);
}

void UEMProvider::configure(std::shared_ptr<tessaline::PlatformAPI> platformAPI) {
    core_->configure(std::move(platformAPI));
}

std::shared_ptr<tessaline::PlatformAPI> UEMProvider::api() const { return core_->api(); }

void UEMProvider::requestDecodedUVMData(const std::string& appId, UEMDataSource dataSource, UEMDataPolicy dataPolicy,
                                        Decoder decoder, DecodedCompletion completion) {
    core_->request(appId, dataSource, dataPolicy, decoder, completion);
}

// The key depends on the app id alone, so Org, Builder and stored bundle copies of one app share a
// single entry, and the last one saved is kept.
std::string UEMProvider::cacheKey(const std::string& appId) { return std::string(UEM_CACHE_KEY) + "_" + appId; }

}  // namespace kestrimo
