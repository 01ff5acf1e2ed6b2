/*
 * Sets up and tears down the shared UI state around a test; the teardown order matters, since the
 * window must go while its own Application is still installed.
 */
#include "Platform/UI/Testing/ApplicationScope.h"

#include "Platform/Dispatch/DispatchClock.h"
#include "Platform/Dispatch/MainQueue.h"
#include "Platform/UI/Application.h"
#include "Platform/UI/Window.h"

namespace platform::ui::testing {

ApplicationScope::ApplicationScope(Size windowSize, TraitCollection traits)
    : previous_(Application::install(std::unique_ptr<Application>(new Application()))) {
    dispatch::setClock(clock_);
    // Set before the window exists, so that controllers loading their views from the screen's
    // bounds match its size.
    Application::shared().mainScreen().bounds = {{0, 0}, windowSize};
    window_ = make<Window>(Rect{{0, 0}, windowSize});
    window_->setTraitCollection(traits);
    window_->setSafeAreaInsets(phoneSafeArea);
    window_->makeKeyAndVisible();
    dispatch::MainQueue::drain();
}

ApplicationScope::~ApplicationScope() {
    dispatch::MainQueue::drain();
    Application::shared().animations().clear();
    window_.reset();
    Application::install(std::move(previous_));
    dispatch::resetClock();
    // Runs whatever the teardown itself queued.
    dispatch::MainQueue::drain();
}

Application& ApplicationScope::app() { return Application::shared(); }

}  // namespace platform::ui::testing
