// The prefetch service of one worker environment: records requests until the worker is ready, then runs
// each in the worker through the functions "prefetch" and "cancelPrefetch" of the worker's environment
// object, and delivers the worker's reports to the request's handlers on the service's own serial queue
// "com.quorvane.velmora.PrefetchService".
//
// The worker's contract: `prefetch(requestId, pageRefs, config, onStatus, onAddressProcessed,
// onImageUrls)` reports states ({"state", "abandoned", "message"}) through `onStatus`, one address status
// ({"state", "address", "reasons"}) per processed page reference, and image URLs to fetch;
// `cancelPrefetch(requestId)` stops a run. Image URLs are fetched only when absolute http(s) and image
// prefetch is on. A run the worker reports done is delivered as done only after its image downloads and,
// when the static-resource delegate asks for them, the static resources it found have been fetched.
//
// Every request that got an id ends exactly once: done, error (the worker's error or exception, a
// request that cannot be serialised, a worker without a prefetch function) or stopped (cancelled, its
// worker context replaced by a newer one, the context or the service gone). Whatever comes after is
// dropped, and its console task reaches the task log once.
//
// Thread safety: `prefetch`, `cancel` and `setStaticResourceDelegate` may be called from any thread;
// `bind` REQUIRES the worker context's queue. Worker functions are called on that queue only.
#pragma once

#include "Corvessa/Binary/BinaryData.h"
#include "Corvessa/Common/CacheType.h"
#include "Corvessa/Common/Locale.h"
#include "Corvessa/Export.h"
#include "Corvessa/Module/ModuleManager.h"
#include "Corvessa/Prefetch/PrefetchRequest.h"
#include "Corvessa/Prefetch/PrefetchService.h"
#include "Corvessa/Prefetch/StaticResourceOperationDelegate.h"
#include "Platform/Dispatch/DispatchQueue.h"
#include "Platform/Foundation/JSONFwd.h"
#include "Platform/Foundation/Result.h"
#include "Platform/Foundation/URL.h"
#include "Platform/Script/ScriptValue.h"

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace corvessa {

class CORVESSA_EXPORT WorkerPrefetchService final : public PrefetchService,
                                                    public std::enable_shared_from_this<WorkerPrefetchService> {
public:
    // Fetches one image or static resource into the binary cache; the completion may run on any thread.
    using ImageDownloader = std::function<void(const platform::foundation::URL&,
                                               std::function<void(platform::foundation::Result<BinaryData>)>)>;
    // Loads the label modules of the given root specifiers for a locale (ModuleManager::downloadLabelModules).
    using LabelModuleDownloader = std::function<void(const std::set<std::string>&, const Locale&, CacheType,
                                                     ModuleManager::Context, ModuleManager::ErrorCompletion)>;

    // Static resources resolve against `baseURL`. With `disableImagePrefetch` the worker's image URLs are
    // ignored.
    static std::shared_ptr<WorkerPrefetchService> make(platform::foundation::URL baseURL,
                                                       ImageDownloader imageDownloader,
                                                       LabelModuleDownloader labelModuleDownloader,
                                                       bool disableImagePrefetch);
    WorkerPrefetchService(const WorkerPrefetchService&) = delete;
    WorkerPrefetchService& operator=(const WorkerPrefetchService&) = delete;
    // Requests that have not ended end in `stopped` ("Worker context is gone").
    ~WorkerPrefetchService() override;

    void setStaticResourceDelegate(std::weak_ptr<StaticResourceOperationDelegate> delegate);

    // Binds the service to a ready worker: `environment`'s "prefetch" and "cancelPrefetch" (each used only
    // when it is a function) and the root specifiers whose label modules an extra locale loads. Requests
    // still running on an earlier binding end in `stopped` ("Worker context replaced"). Recorded requests
    // start in blocks posted to the worker's queue, or end in `error` when there is no prefetch function.
    // REQUIRES: on the queue of `environment`'s context.
    void bind(const platform::script::ScriptValue& environment, std::set<std::string> labelModuleSpecifiers);

    using PrefetchService::prefetch;
    std::optional<std::string> prefetch(const std::vector<PageRef>& pageRefs, PrefetchConfig config,
                                        const std::optional<Locale>& additionalLocale) override;
    std::optional<std::string> prefetchWithText(std::vector<PageRef> pageRefs,
                                                std::shared_ptr<const std::string> pageRefsText,
                                                PrefetchConfig config) override;
    void cancel(const std::string& requestId) override;

private:
    struct Binding;
    class Run;
    struct Token {};

public:
    WorkerPrefetchService(Token, platform::foundation::URL baseURL, ImageDownloader imageDownloader,
                          LabelModuleDownloader labelModuleDownloader, bool disableImagePrefetch);

private:
    using RequestPtr = std::shared_ptr<PrefetchRequest>;
    using BindingPtr = std::shared_ptr<const Binding>;

    // Any thread: runs `request` on the bound worker, or records it until one is bound.
    std::optional<std::string> submit(const RequestPtr& request);

    // Worker queue.
    void start(const RequestPtr& request, const BindingPtr& binding);
    void run(const RequestPtr& request, const BindingPtr& binding);
    // `pageRefs` and `config` are the JSON texts handed to the worker's prefetch function.
    void downloadLabelModules(const RequestPtr& request, const BindingPtr& binding,
                              std::shared_ptr<const std::string> pageRefs, std::shared_ptr<const std::string> config);
    void callWorker(const RequestPtr& request, const BindingPtr& binding, const std::string& pageRefs,
                    const std::string& config);

    // Delivery queue.
    // Each takes a report's JSON text (none: the worker gave no argument).
    using Receiver = void (WorkerPrefetchService::*)(const RequestPtr&, const std::optional<std::string>&);
    void receiveStatus(const RequestPtr& request, const std::optional<std::string>& text);
    void receiveAddress(const RequestPtr& request, const std::optional<std::string>& text);
    void receiveImageURLs(const RequestPtr& request, const std::optional<std::string>& text);
    void finishDone(const RequestPtr& request, const PrefetchStatus& status);
    void download(const RequestPtr& request, const platform::foundation::URL& url);
    void endNow(const RequestPtr& request, const PrefetchStatus& status, platform::foundation::ErrorPtr error);

    // Any thread.
    void end(const RequestPtr& request, const PrefetchStatus& status, platform::foundation::ErrorPtr error);
    void forget(const std::string& requestId);
    std::shared_ptr<StaticResourceOperationDelegate> delegate() const;

    const platform::foundation::URL baseURL_;
    const ImageDownloader imageDownloader_;
    const LabelModuleDownloader labelModuleDownloader_;
    const bool disableImagePrefetch_;
    const std::shared_ptr<platform::dispatch::DispatchQueue> deliveryQueue_;

    mutable std::mutex mutex_;
    std::weak_ptr<StaticResourceOperationDelegate> delegate_;
    BindingPtr binding_;
    std::vector<RequestPtr> pending_;
    std::map<std::string, RequestPtr> running_;
};

}  // namespace corvessa
