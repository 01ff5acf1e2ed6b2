// Does all network work of module loading: asks the mapping endpoint which URLs serve a set of
// specifiers (falling back to one request per specifier when the combined request answers 404 or 500),
// and downloads module definitions. It never reads or writes a module store and keeps no state between
// calls; results go back to the callers, which store them.
//
// Responses are checked for their status before their body is read: only a 2xx body is decoded, a 3xx
// with a usable "Location" is followed by hand (at most five redirects), and every other status is a
// request error carrying that status, so an error page is never taken for a module or a mapping. Only
// https URLs are fetched (http also for loopback hosts when `allowLoopbackHTTP` is set, for tests).
// Every "ModuleDownload" exchange is recorded as an activity with its schema message.
//
// Thread safety: every operation may be called from any thread. Each completion is called exactly once:
// a combined mapping fetch on the caller's thread when its request cannot be built, else on the thread of
// the data loader's completion; one-by-one mappings and module batches on the user-initiated global queue.
// Requests in flight keep the downloader alive until they have completed. Redirects are chained from the
// completion, never by blocking a thread.
#pragma once

#include "Corvessa/Bootstrap/Endpoint.h"
#include "Corvessa/Common/HostApp.h"
#include "Corvessa/Export.h"
#include "Corvessa/Module/ModuleFetchResult.h"
#include "Corvessa/Module/ModuleMapping.h"
#include "Corvessa/Module/ProcessedModuleMapping.h"
#include "Outside/Observability/InstrumentedSession.h"
#include "Platform/Foundation/Result.h"
#include "Platform/Foundation/URLRequest.h"
#include "Platform/Net/Cookie.h"

#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace corvessa {

class CORVESSA_EXPORT ModuleDownloader : public std::enable_shared_from_this<ModuleDownloader> {
public:
    using Context = std::shared_ptr<const outside::observability::InstrumentationContext>;
    // Sends one request and calls the completion once (HostApp::sendRequest's contract).
    using DataLoader = std::function<void(const platform::foundation::URLRequest&, Context, HostApp::SendCompletion)>;

    // A fetched mapping and the specifiers whose own request failed in a one-by-one fallback (empty
    // after a combined request). `notFoundSpecifiers` are those of them whose request answered 404.
    struct MappingFetch {
        ModuleMapping mapping;
        std::vector<std::string> failedSpecifiers;
        std::vector<std::string> notFoundSpecifiers;
    };
    // Success, or a DownloadError.
    using MappingCompletion = std::function<void(platform::foundation::Result<MappingFetch>)>;
    // One result per URL, in the order they completed.
    using ModulesCompletion = std::function<void(std::vector<ModuleFetchResult>)>;
    using ModuleCompletion = std::function<void(ModuleFetchResult)>;

    static std::shared_ptr<ModuleDownloader> make(
        DataLoader dataLoader, const std::shared_ptr<outside::observability::InstrumentedSession>& session,
        bool useBundling, bool allowLoopbackHTTP = false);
    ModuleDownloader(const ModuleDownloader&) = delete;
    ModuleDownloader& operator=(const ModuleDownloader&) = delete;

    bool useBundling() const { return useBundling_; }

    // The combined mapping request: the specifiers sorted, each encoded with encodeModuleSpecifier,
    // joined by "," and put directly after the endpoint URL, followed by its query string. Nothing when
    // the text is no URL.
    static std::optional<platform::foundation::URLRequest> compositeMappingRequest(
        const Endpoint& endpoint, const std::set<std::string>& specifiers,
        const std::vector<platform::net::Cookie>& cookies);

    // Fetches the mapping of `specifiers`. A 404 or 500 answer for two or more specifiers falls back to
    // one request per specifier and succeeds with what those return; otherwise failures are passed on.
    void fetchMapping(const Endpoint& endpoint, const std::set<std::string>& specifiers,
                      const std::vector<platform::net::Cookie>& cookies, Context context, MappingCompletion completion);
    // One request per specifier, all at once; never fails as a whole.
    void fetchMappingOneByOne(const Endpoint& endpoint, const std::set<std::string>& specifiers,
                              const std::vector<platform::net::Cookie>& cookies, Context context,
                              std::function<void(MappingFetch)> completion);
    // Downloads every URL of `urls` with `cookies`, all at once (fetchModule each); the results come in the
    // order of `urls`, on the user-initiated global queue.
    void fetchModules(const URLSet& urls, const std::vector<platform::net::Cookie>& cookies, Context context,
                      ModulesCompletion completion);
    // One module URL with its redirect chain; the result carries the URL of the last exchange.
    void fetchModule(const platform::foundation::URL& url, const std::vector<platform::net::Cookie>& cookies,
                     Context context, ModuleCompletion completion);

private:
    struct MappingAnswer;
    ModuleDownloader(DataLoader dataLoader, std::shared_ptr<outside::observability::Instrumentation> instrumentation,
                     bool useBundling, bool allowLoopbackHTTP);

    bool isFetchable(const platform::foundation::URL& url) const;
    void fetchMappingFromServer(const platform::foundation::URLRequest& request, Context context,
                                std::function<void(MappingAnswer)> completion);
    // One mapping of the answers, one per specifier in the same order: the failed ones and those the
    // server did not find listed apart.
    static MappingFetch mergedMappings(const std::vector<std::string>& specifiers,
                                       const std::vector<MappingAnswer>& answers);
    void fetchModuleHop(const platform::foundation::URL& url, const std::vector<platform::net::Cookie>& cookies,
                        Context context, int redirectCount, ModuleCompletion completion);
    std::vector<ModuleDefinition> decodeModuleDefinitions(const std::string& body) const;
    void setMessageOnModuleDownloadActivity(outside::observability::Activity& activity,
                                            const std::vector<ModuleDefinition>& modules,
                                            const platform::foundation::URL& url) const;

    const DataLoader dataLoader_;
    const std::shared_ptr<outside::observability::Instrumentation> instrumentation_;
    const bool useBundling_;
    const bool allowLoopbackHTTP_;
};

}  // namespace corvessa
