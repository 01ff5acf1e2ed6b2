// The content-delivery source of the layout provider: finds the first content of the landing-page type
// "experience__qvapLandingPage" over all of the org's delivery channels (in list order), fetches its
// mobile rendition and returns the layout root inside it, written anew as compact JSON.
//
// Requests, one at a time, all GET with authentication required, under "/services/data/v58.0/connect/cms":
// the channel list, then the contents of every channel (every channel is asked, so that each further
// landing page can be reported as a duplicate warning), then the rendition of the chosen content.
// Channel ids and content keys from the answers go into the paths as single encoded segments.
//
// Used for one fetch and then dropped; make it with std::make_shared (operations keep it alive until
// they complete).
//
// Thread safety: one fetch at a time per executor. Completions run exactly once, on the thread on
// which the transport completed (or on the calling thread when no request is sent).
#pragma once

#include "Kestrimo/Export.h"
#include "Platform/Foundation/Data.h"
#include "Platform/Foundation/Result.h"
#include "Platform/Foundation/URL.h"
#include "Tessaline/Logger.h"
#include "Tessaline/Network.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace kestrimo {

class KESTRIMO_EXPORT UEMMobileBuilderExecutor : public std::enable_shared_from_this<UEMMobileBuilderExecutor> {
public:
    static constexpr std::string_view apiVersion = "v58.0";
    static constexpr std::string_view baseApi = "/services/data/v58.0/connect/cms";
    static constexpr std::string_view landingPageType = "experience__qvapLandingPage";

    // `logger` may be empty: duplicate landing pages then go unreported.
    UEMMobileBuilderExecutor(std::shared_ptr<tessaline::Network> network, std::shared_ptr<tessaline::Logger> logger);
    UEMMobileBuilderExecutor(const UEMMobileBuilderExecutor&) = delete;
    UEMMobileBuilderExecutor& operator=(const UEMMobileBuilderExecutor&) = delete;

    // The landing page's layout root as JSON bytes. Fails with the KestrimoError cases
    // noCMSChannelFound (no channel list bytes, or no channel), noCMSChannelContent (a channel's contents
    // without bytes), noCMSChannelContentKey (no landing page), noCMSChannelMobileRenditionData (no
    // rendition bytes), fetchUEMFailure (no request URL forms); with the transport's error unchanged;
    // with a DecodingError when an answer does not decode, or the UVMError of an invalid layout root.
    void getUEM(std::function<void(platform::foundation::Result<platform::foundation::Data>)> completion);
    // The content key of the first landing page, or nothing when no channel holds one.
    void getContentKey(std::function<void(platform::foundation::Result<std::optional<std::string>>)> completion);
    // The answer bytes for a path-only URL; nothing when the transport answered without bytes and
    // without an error; the transport's error unchanged.
    void fetch(const platform::foundation::URL& url,
               std::function<void(platform::foundation::Result<std::optional<platform::foundation::Data>>)> completion);

private:
    struct Search;
    void searchChannel(std::shared_ptr<Search> search);

    const std::shared_ptr<tessaline::Network> network_;
    const std::shared_ptr<tessaline::Logger> logger_;
};

}  // namespace kestrimo
