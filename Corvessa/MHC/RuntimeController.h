// Drives a hybrid container's runtime through its states: boots it through the runtime bootstrapper and
// follows what the page and its main frame report.
//
// Transitions (effects in order; observers hear the new state after the effects):
// - bootstrap() while busy: ignored, logs "Runtime is busy, bootstrap call ignored." (warning, mhc).
// - bootstrap() otherwise: busy; instrumentation bootDidStart(); the bootstrapper's boot(completion).
// - the boot's completion without an error: logs "Runtime is bootstrapped." (info, mhc); the state stays.
//   Readiness comes from the page, never from this completion.
// - the boot's completion with an error, the page's error report, a main-frame load failure: failure with
//   the error (HybridContainerError runtimeReportedError / pageLoadFailed for the last two), logs
//   "Runtime error: " + its description (error, mhc), instrumentation bootDidEnd(error).
// - the page's ready report, from any state (a bootstrapper may load the page by itself): ready;
//   instrumentation bootDidEnd(no error).
// - a new main-frame load while ready: busy (the page's runtime is gone until the new page is ready).
//
// Thread safety: lives on the main queue. bootstrap() may be called from any thread and hops to the
// main thread; the boot's completion may come from any thread, is taken once and hops there too. state()
// may be read from any thread. The other operations REQUIRE the main thread.
#pragma once

#include "Corvessa/Export.h"
#include "Corvessa/MHC/ContainerInstrumentation.h"
#include "Corvessa/MHC/RuntimeBootstrapper.h"
#include "Corvessa/MHC/RuntimeState.h"

#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace corvessa {

class CORVESSA_EXPORT RuntimeController : public std::enable_shared_from_this<RuntimeController> {
public:
    using StateObserver = std::function<void(const RuntimeState&)>;

    // Starts unloaded.
    static std::shared_ptr<RuntimeController> make(std::shared_ptr<RuntimeBootstrapper> bootstrapper);
    RuntimeController(const RuntimeController&) = delete;
    RuntimeController& operator=(const RuntimeController&) = delete;

    // Boots the runtime unless it is busy (see above). Any thread.
    void bootstrap();
    // The current state. Any thread.
    RuntimeState state() const;

    // Where boots are reported; none reports nothing.
    void setInstrumentation(std::shared_ptr<ContainerInstrumentation> instrumentation);
    // Calls `observer` on the main thread with every new state, observers in the order added.
    void addStateObserver(StateObserver observer);

    // The page's "Lifecycle" reports.
    void pageDidReportReady();
    void pageDidReportError(const std::string& message);
    // The main frame's loads.
    void mainFrameLoadDidStart();
    void mainFrameLoadDidFail(const std::string& detail);

private:
    explicit RuntimeController(std::shared_ptr<RuntimeBootstrapper> bootstrapper);

    void startBoot();
    void bootDidComplete(const platform::foundation::ErrorPtr& error);
    void processRuntimeError(platform::foundation::ErrorPtr error);
    void setState(RuntimeState state);
    void notifyObservers(const RuntimeState& state);

    std::shared_ptr<RuntimeBootstrapper> bootstrapper_;
    std::shared_ptr<ContainerInstrumentation> instrumentation_;
    std::vector<StateObserver> observers_;
    mutable std::mutex stateMutex_;
    RuntimeState state_ = RuntimeState::unloaded();
};

}  // namespace corvessa
