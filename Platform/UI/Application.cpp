#include "Platform/UI/Application.h"

#include "Platform/Dispatch/QueueAssertion.h"
#include "Platform/UI/NavigationBar.h"

#include <sys/utsname.h>

#include <utility>

namespace platform::ui {

namespace {

// Never destroyed, nor is the application it holds at exit: what it holds (windows, screens, what they
// show) may still be reached by threads that run while the process exits.
std::unique_ptr<Application>& current() {
    static auto* application = new std::unique_ptr<Application>();
    return *application;
}

std::string kernelRelease() {
    utsname names{};
    return uname(&names) == 0 ? names.release : "";
}

}  // namespace

Application::Application() { device_.systemVersion = kernelRelease(); }

Application::~Application() = default;

Application& Application::shared() {
    auto& application = current();
    if (!application) application.reset(new Application());
    return *application;
}

Screen& Application::mainScreen() {
    DISPATCH_ASSERT_MAIN_THREAD();
    return screen_;
}

Device& Application::currentDevice() {
    DISPATCH_ASSERT_MAIN_THREAD();
    return device_;
}

void Application::open(std::string url) {
    DISPATCH_ASSERT_MAIN_THREAD();
    openedURLs_.push_back(std::move(url));
}

std::unique_ptr<Application> Application::install(std::unique_ptr<Application> next) {
    return std::exchange(current(), std::move(next));
}

// Made without didInit: a new bar copies the proxy's settings there.
NavigationBar& Application::navigationBarAppearance() {
    DISPATCH_ASSERT_MAIN_THREAD();
    if (!navigationBarAppearance_) navigationBarAppearance_ = std::make_shared<NavigationBar>();
    return *navigationBarAppearance_;
}

}  // namespace platform::ui
