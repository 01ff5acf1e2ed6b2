// One named script worker of the application: its context, booted by bootstrap(), and the services the
// rest of the runtime calls, which are recording substitutes until the worker reports ready.
//
// Each bootstrap makes a new WorkerContext with a new generation and runs the walk of HostEnvironment
// for the worker with a ScriptBootstrapper, in a sync onto the context's queue, throwing any failure to
// its caller. Readiness comes from the worker calling "onEnvironmentReady"(environment), during the walk
// or later; the binding runs in a block posted to the worker's queue, so after the walk is known to have
// succeeded. Only the context of the latest successful walk may bind: a failed bootstrap leaves the live
// services and the bound context as they were, and a ready report from a replaced context is ignored
// and logged "onEnvironmentReady from a replaced worker context ignored." (warning). A bad environment
// object is logged "Worker environment failed to become ready: <error>" and thrown into the script that
// reported it. A binding builds the successors from the services live at that moment
// (EnvironmentReadyBinding), makes its context the bound one, points the starting substitutes at the
// new services (so a caller that kept them never waits for ever), binds the prefetch service to the
// worker's "prefetch" and "cancelPrefetch" (with the label-module roots of the bootstrap's manifest) and
// logs "Worker environment is ready.". The prefetch service is one for the environment's whole life: it
// records requests until the first binding, and each binding ends the runs of the context it replaces
// in `stopped`.
//
// Thread safety: accessors may be called from any thread (one mutex guards the state, generations,
// contexts and manifest); bootstrap() blocks its caller in a sync onto the new context's queue and must
// not be called from a worker queue. Held by std::shared_ptr; native functions hold it weakly.
#pragma once

#include "Corvessa/Bootstrap/Manifest.h"
#include "Corvessa/Bootstrappers/BootstrapProviders.h"
#include "Corvessa/Export.h"
#include "Corvessa/Prefetch/PrefetchService.h"
#include "Corvessa/Prefetch/StaticResourceOperationDelegate.h"
#include "Corvessa/Prefetch/WorkerPrefetchService.h"
#include "Corvessa/Worker/WorkerContext.h"
#include "Corvessa/Worker/WorkerDownloaders.h"
#include "Corvessa/Worker/WorkerEnvironmentState.h"
#include "Dastrel/Sources/Core/BatchingDataService.h"
#include "Dastrel/Sources/Core/BatchingDraftManager.h"
#include "Dastrel/Sources/CumulexPluginDastrel/Binary/BinaryStore.h"
#include "Dastrel/Sources/CumulexPluginDastrel/DraftQueue/DraftQueueProxy.h"
#include "Outside/Cumulex/Plugin.h"
#include "Outside/Observability/InstrumentedSession.h"
#include "Platform/Dispatch/OnceCallback.h"
#include "Platform/Foundation/URL.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace corvessa {

class CORVESSA_EXPORT WorkerEnvironment : public std::enable_shared_from_this<WorkerEnvironment> {
public:
    // One worker, not yet running. The instrumented session is accepted and not kept: nothing here
    // records to it.
    static std::shared_ptr<WorkerEnvironment> make(
        platform::foundation::URL baseURL, std::vector<std::shared_ptr<outside::cumulex::Plugin>> plugins,
        ImageDownloader imageDownloader, LabelModuleDownloader labelModuleDownloader, WorkerEnvironmentState state,
        std::shared_ptr<outside::observability::InstrumentedSession> session,
        std::shared_ptr<dastrel::BinaryStore> binaryStore, bool disableImagePrefetch);

    WorkerEnvironment(const WorkerEnvironment&) = delete;
    WorkerEnvironment& operator=(const WorkerEnvironment&) = delete;

    // Passed on to the prefetch service, which asks it about static resources.
    void setStaticResourceDelegate(std::weak_ptr<StaticResourceOperationDelegate> delegate);

    // Boots the worker `name` of `manifest` in a new context. Throws WorkerEnvironmentError
    // (cannotCreateContext, exception, badSourcePath), BootstrapError::resourceMissing or the bridge's
    // CumulexError; the environment is then as it was.
    // REQUIRES: not on a worker context's queue.
    void bootstrap(const std::string& name, const Manifest& manifest, ResourceProvider resourceProvider,
                   ModuleProvider moduleProvider);

    // The same service before and after every binding.
    std::shared_ptr<PrefetchService> prefetchService() const { return prefetchService_; }
    std::shared_ptr<dastrel::DataServiceProtocol> dataService() const;
    std::shared_ptr<dastrel::DraftManagerProtocol> draftManager() const;
    // Empty until the worker is ready, and when its environment has no "draftQueue".
    std::shared_ptr<dastrel::DraftQueue> draftQueue() const;
    // Made at construction; its script object is set at each binding.
    const std::shared_ptr<dastrel::DraftQueueProxy>& draftQueueProxy() const { return draftQueueProxy_; }
    // Empty until the worker is ready, and when its API has no "createPrimingSession".
    std::shared_ptr<dastrel::PrimingService> primingService() const;

    // The bound context (the one whose services are live), or nothing before the first binding.
    std::shared_ptr<WorkerContext> boundContext() const;
    // The manifest of the last successful bootstrap.
    std::optional<Manifest> manifest() const;

    // Calls `completion` once the worker has reported ready: at once, on the caller's thread, when a
    // binding already happened; else on the worker's queue right after the next binding. An environment
    // that goes away first lets the completion go uncalled (its fallback, if any, then runs).
    void whenReady(platform::dispatch::OnceCallback<void()> completion);

    const platform::foundation::URL& baseURL() const { return baseURL_; }

private:
    struct Token {};

public:
    WorkerEnvironment(Token, platform::foundation::URL baseURL,
                      std::vector<std::shared_ptr<outside::cumulex::Plugin>> plugins, ImageDownloader imageDownloader,
                      LabelModuleDownloader labelModuleDownloader, WorkerEnvironmentState state,
                      std::shared_ptr<dastrel::BinaryStore> binaryStore, bool disableImagePrefetch);

private:
    platform::script::ScriptValue::NativeFunction readyHandler(std::uint64_t generation);
    // REQUIRES: on the walk's context queue, after its walk succeeded.
    void commit(std::uint64_t generation, const std::shared_ptr<WorkerContext>& context, const Manifest& manifest);
    // REQUIRES: on the reporting context's queue.
    void bind(std::uint64_t generation, const platform::script::ScriptValue& environment);

    const platform::foundation::URL baseURL_;
    const std::vector<std::shared_ptr<outside::cumulex::Plugin>> plugins_;
    const std::shared_ptr<dastrel::BinaryStore> binaryStore_;
    const std::shared_ptr<WorkerPrefetchService> prefetchService_;
    const std::shared_ptr<dastrel::DraftQueueProxy> draftQueueProxy_;
    // The starting substitutes, pointed at the live services at each binding.
    const std::shared_ptr<dastrel::BatchingDataService> dataSubstitute_;
    const std::shared_ptr<dastrel::BatchingDraftManager> draftSubstitute_;

    // Held for a whole binding and for a walk's commit, so that a binding and a newer walk's success
    // never interleave; taken before mutex_.
    std::mutex bindingMutex_;
    mutable std::mutex mutex_;
    WorkerEnvironmentState state_;
    std::uint64_t currentGeneration_ = 0;
    std::uint64_t nextGeneration_ = 0;
    std::shared_ptr<WorkerContext> boundContext_;
    std::shared_ptr<WorkerContext> pendingContext_;
    std::optional<Manifest> manifest_;
    std::vector<platform::dispatch::OnceCallback<void()>> readyWaiters_;
};

}  // namespace corvessa
