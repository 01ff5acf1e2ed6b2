/*
 * Keeps the runtime state of a hybrid container and tells instrumentation and observers of its
 * changes. A boot request reaches the main thread, turns the state busy and calls the
 * bootstrapper; from there page and main-frame reports move it to ready or failure. State changes
 * and notifications run on the main thread, and the mutex guards only the state value, so that
 * other threads can read it. The new state is stored before instrumentation and observers are
 * called, so a callback that reads it does not see the old one.
 */
#include "Corvessa/MHC/RuntimeController.h"

#include "Corvessa/Common/Logger.h"
#include "Corvessa/MHC/HybridContainerError.h"
#include "Platform/Dispatch/DispatchQueue.h"
#include "Platform/Dispatch/MainQueue.h"
#include "Platform/Dispatch/OnceCallback.h"
#include "Platform/Dispatch/QueueAssertion.h"

#include <utility>

namespace corvessa {

using platform::dispatch::DispatchQueue;
using platform::foundation::ErrorPtr;
using platform::foundation::makeError;

// The object must be owned by a shared_ptr: without one weak_from_this() is empty, and bootstrap()
// would do nothing.
std::shared_ptr<RuntimeController> RuntimeController::make(std::shared_ptr<RuntimeBootstrapper> bootstrapper) {
    return std::shared_ptr<RuntimeController>(new RuntimeController(std::move(bootstrapper)));
}

RuntimeController::RuntimeController(std::shared_ptr<RuntimeBootstrapper> bootstrapper)
    : bootstrapper_(std::move(bootstrapper)) {}

void RuntimeController::bootstrap() {
    // Held weakly, so a queued start does not keep the controller alive and is dropped once it is
    // gone.
    std::weak_ptr<RuntimeController> weakSelf = weak_from_this();
    auto start = [weakSelf] {
        if (auto self = weakSelf.lock()) self->startBoot();
    };
    if (platform::dispatch::MainQueue::isMainThread()) return start();
    DispatchQueue::main()->async(start);
}

RuntimeState RuntimeController::state() const {
    std::lock_guard lock(stateMutex_);
    return state_;
}

void RuntimeController::setInstrumentation(std::shared_ptr<ContainerInstrumentation> instrumentation) {
    DISPATCH_ASSERT_MAIN_THREAD();
    instrumentation_ = std::move(instrumentation);
}

void RuntimeController::addStateObserver(StateObserver observer) {
    DISPATCH_ASSERT_MAIN_THREAD();
    observers_.push_back(std::move(observer));
}

void RuntimeController::startBoot() {
    DISPATCH_ASSERT_MAIN_THREAD();
    if (state().kind == RuntimeState::Kind::busy) {
        Logger::warning("Runtime is busy, bootstrap call ignored.", Logger::Subsystem::mhc,
                        Logger::Category::unspecified);
        return;
    }
    // Set before boot() is called, so a bootstrap() made from inside the bootstrapper finds the
    // runtime busy and is ignored.
    setState(RuntimeState::busy());
    if (instrumentation_) instrumentation_->bootDidStart();
    std::weak_ptr<RuntimeController> weakSelf = weak_from_this();
    // A bootstrapper is an outside party: a second completion is ignored.
    auto completion = platform::dispatch::OnceCallback<void(ErrorPtr)>(
                          [weakSelf](ErrorPtr error) {
                              // Queued even when the completion is called on the main thread, so
                              // the result is handled only after startBoot() has returned.
                              DispatchQueue::main()->async([weakSelf, error = std::move(error)] {
                                  if (auto self = weakSelf.lock()) self->bootDidComplete(error);
                              });
                          },
                          platform::dispatch::RepeatPolicy::tolerate)
                          .share();
    bootstrapper_->boot([completion](ErrorPtr error) { completion(std::move(error)); });
    notifyObservers(RuntimeState::busy());
}

void RuntimeController::bootDidComplete(const ErrorPtr& error) {
    DISPATCH_ASSERT_MAIN_THREAD();
    // Only an error changes the state here; after a successful boot it stays busy until the page
    // reports.
    if (error) return processRuntimeError(error);
    Logger::info("Runtime is bootstrapped.", Logger::Subsystem::mhc, Logger::Category::unspecified);
}

void RuntimeController::pageDidReportReady() {
    DISPATCH_ASSERT_MAIN_THREAD();
    setState(RuntimeState::ready());
    if (instrumentation_) instrumentation_->bootDidEnd(nullptr);
    notifyObservers(RuntimeState::ready());
}

void RuntimeController::pageDidReportError(const std::string& message) {
    DISPATCH_ASSERT_MAIN_THREAD();
    processRuntimeError(makeError(HybridContainerError::runtimeReportedError(message)));
}

void RuntimeController::mainFrameLoadDidStart() {
    DISPATCH_ASSERT_MAIN_THREAD();
    // During a boot the state is busy already, and an unloaded or failed runtime has no ready page
    // to lose. Once busy through a reload, bootstrap() is ignored too, until the page reports or
    // the load fails. No boot start is reported, as no bootstrapper is called.
    if (state().kind != RuntimeState::Kind::ready) return;
    setState(RuntimeState::busy());
    notifyObservers(RuntimeState::busy());
}

void RuntimeController::mainFrameLoadDidFail(const std::string& detail) {
    DISPATCH_ASSERT_MAIN_THREAD();
    processRuntimeError(makeError(HybridContainerError::pageLoadFailed(detail)));
}

// Common end of failed boots, page errors and failed loads. The error must not be null, since its
// description is read for the log; bootDidComplete() calls this only with an error.
void RuntimeController::processRuntimeError(ErrorPtr error) {
    auto failure = RuntimeState::failure(error);
    setState(failure);
    Logger::error("Runtime error: " + error->description(), Logger::Subsystem::mhc, Logger::Category::unspecified);
    if (instrumentation_) instrumentation_->bootDidEnd(error);
    notifyObservers(failure);
}

void RuntimeController::setState(RuntimeState state) {
    // The lock covers just the assignment. Holding it while observers run would deadlock one that
    // calls state(), as the mutex is not recursive.
    std::lock_guard lock(stateMutex_);
    state_ = std::move(state);
}

void RuntimeController::notifyObservers(const RuntimeState& state) {
    // A copy: an observer may add another meanwhile.
    auto observers = observers_;
    // An observer added during this loop is first called at the next notification.
    for (const auto& observer : observers) observer(state);
}

}  // namespace corvessa
