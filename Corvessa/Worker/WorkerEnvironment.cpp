/*
 * Boots a worker in a fresh context and moves the application's services over to it once the
 * worker reports ready. Each attempt takes a generation number; a walk that succeeds commits it
 * with its context as pending, and the ready report, posted behind the walk on the same queue,
 * binds only if it carries the committed number. Until then callers keep the earlier services. One
 * mutex guards the fields, while a second, taken first, keeps a commit out of a running binding.
 */
#include "Corvessa/Worker/WorkerEnvironment.h"

#include "Corvessa/Bootstrap/HostEnvironment.h"
#include "Corvessa/Bootstrappers/ScriptBootstrapper.h"
#include "Corvessa/Common/Logger.h"
#include "Corvessa/Worker/EnvironmentReadyBinding.h"

namespace corvessa {

using platform::script::ScriptValue;

std::shared_ptr<WorkerEnvironment> WorkerEnvironment::make(
    platform::foundation::URL baseURL, std::vector<std::shared_ptr<outside::cumulex::Plugin>> plugins,
    ImageDownloader imageDownloader, LabelModuleDownloader labelModuleDownloader, WorkerEnvironmentState state,
    std::shared_ptr<outside::observability::InstrumentedSession>, std::shared_ptr<dastrel::BinaryStore> binaryStore,
    bool disableImagePrefetch) {
    return std::make_shared<WorkerEnvironment>(Token{}, std::move(baseURL), std::move(plugins),
                                               std::move(imageDownloader), std::move(labelModuleDownloader),
                                               std::move(state), std::move(binaryStore), disableImagePrefetch);
}

// Members initialise in declaration order, so both casts read `state` before it is moved into
// state_. Starting services of other types leave the substitute pointers null, and bind then skips
// the forwarding.
WorkerEnvironment::WorkerEnvironment(Token, platform::foundation::URL baseURL,
                                     std::vector<std::shared_ptr<outside::cumulex::Plugin>> plugins,
                                     ImageDownloader imageDownloader, LabelModuleDownloader labelModuleDownloader,
                                     WorkerEnvironmentState state, std::shared_ptr<dastrel::BinaryStore> binaryStore,
                                     bool disableImagePrefetch)
    : baseURL_(std::move(baseURL)),
      plugins_(std::move(plugins)),
      binaryStore_(std::move(binaryStore)),
      prefetchService_(WorkerPrefetchService::make(baseURL_, std::move(imageDownloader),
                                                   std::move(labelModuleDownloader), disableImagePrefetch)),
      draftQueueProxy_(std::make_shared<dastrel::DraftQueueProxy>()),
      dataSubstitute_(std::dynamic_pointer_cast<dastrel::BatchingDataService>(state.dataService)),
      draftSubstitute_(std::dynamic_pointer_cast<dastrel::BatchingDraftManager>(state.draftManager)),
      state_(std::move(state)) {}

void WorkerEnvironment::setStaticResourceDelegate(std::weak_ptr<StaticResourceOperationDelegate> delegate) {
    prefetchService_->setStaticResourceDelegate(std::move(delegate));
}

void WorkerEnvironment::bootstrap(const std::string& name, const Manifest& manifest, ResourceProvider resourceProvider,
                                  ModuleProvider moduleProvider) {
    auto context = WorkerContext::make();
    std::uint64_t generation = 0;
    {
        std::lock_guard lock(mutex_);
        // A walk that fails uses up its number: if 1 committed and 2 throws, currentGeneration_
        // stays 1 and context 1 can still bind.
        generation = ++nextGeneration_;
    }
    context->queue()->sync([&] {
        context->install(plugins_, readyHandler(generation));
        ScriptBootstrapper bootstrapper(std::move(resourceProvider), std::move(moduleProvider), context);
        HostEnvironment::worker(name).bootstrap(bootstrapper, manifest, baseURL_);
        // Reached only when install and the walk have not thrown. This block occupies the serial
        // queue, so a bind posted during the walk runs after the commit.
        commit(generation, context, manifest);
    });
}

void WorkerEnvironment::commit(std::uint64_t generation, const std::shared_ptr<WorkerContext>& context,
                               const Manifest& manifest) {
    // Waits for a binding in progress on another queue. Otherwise a new context could become
    // pending between bind's two locked sections and be marked bound with the older worker's
    // services.
    std::lock_guard binding(bindingMutex_);
    std::lock_guard lock(mutex_);
    currentGeneration_ = generation;
    pendingContext_ = context;
    manifest_ = manifest;
}

ScriptValue::NativeFunction WorkerEnvironment::readyHandler(std::uint64_t generation) {
    // Weak, because the environment owns the context and the context's global owns this function;
    // a strong pointer would close a cycle.
    std::weak_ptr<WorkerEnvironment> weak = shared_from_this();
    return [weak, generation](const std::vector<ScriptValue>& arguments) {
        ScriptValue environment = arguments.empty() ? ScriptValue() : arguments[0];
        // Checked before posting, while the script's call is still on the stack, so that the
        // exception reaches the script that made the call.
        if (auto error = EnvironmentReadyBinding::check(environment)) {
            Logger::error("Worker environment failed to become ready: " + error->description(),
                          Logger::Subsystem::worker, Logger::Category::unspecified);
            throw *error;
        }
        auto context = environment.context();
        context->queue()->async([weak, generation, environment] {
            if (auto self = weak.lock()) self->bind(generation, environment);
        });
        return ScriptValue();
    };
}

void WorkerEnvironment::bind(std::uint64_t generation, const ScriptValue& environment) {
    std::lock_guard binding(bindingMutex_);
    WorkerEnvironmentState current;
    std::shared_ptr<WorkerContext> context;
    std::set<std::string> labelModuleRoots;
    {
        std::lock_guard lock(mutex_);
        // A binding clears the pending context, so a second report from the same context fails
        // this test too. The commit sets manifest_ along with the pending context, so it has a
        // value here.
        if (generation == currentGeneration_ && pendingContext_) {
            current = state_;
            context = pendingContext_;
            for (const auto& module : manifest_->requiredBootstrapModules()) labelModuleRoots.insert(module.specifier);
        }
    }
    if (!context) {
        Logger::warning("onEnvironmentReady from a replaced worker context ignored.", Logger::Subsystem::worker,
                        Logger::Category::unspecified);
        return;
    }
    auto ready =
        EnvironmentReadyBinding::build(environment, current, draftSubstitute_, binaryStore_, *draftQueueProxy_);
    std::shared_ptr<WorkerContext> replaced;
    std::vector<platform::dispatch::OnceCallback<void()>> waiters;
    {
        std::lock_guard lock(mutex_);
        state_ = ready;
        // With context 1 bound and 2 pending, this leaves 2 bound, nothing pending and 1 in
        // `replaced`, which holds it until bind returns, after mutex_ is released.
        replaced = std::exchange(boundContext_, std::exchange(pendingContext_, nullptr));
        waiters = std::exchange(readyWaiters_, {});
    }
    if (dataSubstitute_) dataSubstitute_->forwardTo(ready.dataService);
    if (draftSubstitute_) draftSubstitute_->forwardTo(ready.draftManager);
    prefetchService_->bind(environment, std::move(labelModuleRoots));
    Logger::info("Worker environment is ready.", Logger::Subsystem::worker, Logger::Category::unspecified);
    // Last, so that a waiter finds the new services, the forwarding and the prefetch binding in
    // place. mutex_ is not held, so a waiter may call the accessors.
    for (auto& waiter : waiters) waiter();
}

void WorkerEnvironment::whenReady(platform::dispatch::OnceCallback<void()> completion) {
    {
        // The test and the push share one lock, as do bind's swap of the context and its taking of
        // the list, so no completion can slip in between and miss the binding.
        std::lock_guard lock(mutex_);
        if (!boundContext_) {
            readyWaiters_.push_back(std::move(completion));
            return;
        }
    }
    completion();
}

std::shared_ptr<dastrel::DataServiceProtocol> WorkerEnvironment::dataService() const {
    std::lock_guard lock(mutex_);
    return state_.dataService;
}

std::shared_ptr<dastrel::DraftManagerProtocol> WorkerEnvironment::draftManager() const {
    std::lock_guard lock(mutex_);
    return state_.draftManager;
}

std::shared_ptr<dastrel::DraftQueue> WorkerEnvironment::draftQueue() const {
    std::lock_guard lock(mutex_);
    return state_.draftQueue;
}

std::shared_ptr<dastrel::PrimingService> WorkerEnvironment::primingService() const {
    std::lock_guard lock(mutex_);
    return state_.primingService;
}

std::shared_ptr<WorkerContext> WorkerEnvironment::boundContext() const {
    std::lock_guard lock(mutex_);
    return boundContext_;
}

std::optional<Manifest> WorkerEnvironment::manifest() const {
    std::lock_guard lock(mutex_);
    return manifest_;
}

}  // namespace corvessa
