// The layout provider: the registry service ("UEMProviderService", version 1) that serves layout
// documents by application id, decoded into the caller's type.
//
// Sources: Local reads the application-package (main bundle) file named by the app id, which must be
// one file-name component ("/", "\" and ".." are refused as a missing file), without cache. Org and
// Builder fetch through the platform network (UEMRequestExecutor, UEMMobileBuilderExecutor; Builder
// falls back to Org when content delivery has no landing page) and keep the last good copy of each
// layout in the platform cache under "UEMCacheKey_" + app id. Fetched bytes are decoded before they
// are cached, also by the background refresh, so an error page never replaces a good copy.
// Remote and Dynamic fail with unsupportedDataSource.
//
// Outcomes: see UEMProviding.h. Completions for Local, Remote, Dynamic, and for ReturnCacheAndRefresh
// with a usable cached copy, run on the calling thread before the request returns; all others run
// later on a background thread (where the network fetch completed), never moved to the main queue.
//
// Thread safety: all methods may be called from any thread; the platform API is guarded. Background
// work keeps what it needs alive, so requests complete also when the provider is released first.
#pragma once

#include "Kestrimo/Export.h"
#include "Kestrimo/Service/UEMProviding.h"
#include "Tessaline/PlatformAPI.h"
#include "Tessaline/Service.h"
#include "Tessaline/ServiceIdentifier.h"

#include <memory>
#include <string>
#include <string_view>

namespace kestrimo {

class KESTRIMO_EXPORT UEMProvider : public tessaline::Service, public UEMProviding {
public:
    static constexpr std::string_view UEM_CACHE_KEY = "UEMCacheKey";

    // A provider without platform API: Local works, Org and Builder fail with fetchUEMFailure.
    UEMProvider();
    ~UEMProvider() override;
    UEMProvider(const UEMProvider&) = delete;
    UEMProvider& operator=(const UEMProvider&) = delete;

    // ("UEMProviderService", 1).
    static tessaline::ServiceIdentifier serviceIdentifier();

    // Stores the platform API (replacing an earlier one); later steps of requests use the new one.
    void configure(std::shared_ptr<tessaline::PlatformAPI> platformAPI) override;
    std::shared_ptr<tessaline::PlatformAPI> api() const;

    void requestDecodedUVMData(const std::string& appId, UEMDataSource dataSource, UEMDataPolicy dataPolicy,
                               Decoder decoder, DecodedCompletion completion) override;

    // "UEMCacheKey_" + appId.
    static std::string cacheKey(const std::string& appId);

private:
    class Core;
    std::shared_ptr<Core> core_;
};

}  // namespace kestrimo
