// A fresh Application, a key window and a manual clock for one test. The constructor installs a
// foundation::ManualClock with dispatch::setClock(), a new shared Application whose main screen has the
// window's size, and a key window with the given traits and a phone's safe-area insets (47 top, 34
// bottom); then it drains the main queue. The destructor drains the main queue, drops the window, its
// controllers and pending animations (their completions never run), puts the previous Application and
// the system clock back and drains again.
//
// Thread safety: main thread only; one scope at a time.
#pragma once

#include "Platform/Foundation/Clock.h"
#include "Platform/UI/Export.h"
#include "Platform/UI/Geometry.h"
#include "Platform/UI/TraitCollection.h"

#include <memory>

namespace platform::ui {
class Application;
class Window;
}  // namespace platform::ui

namespace platform::ui::testing {

class PLATFORM_UI_EXPORT ApplicationScope {
public:
    static constexpr EdgeInsets phoneSafeArea{47, 0, 34, 0};

    explicit ApplicationScope(Size windowSize = {390, 844}, TraitCollection traits = {});
    ~ApplicationScope();
    ApplicationScope(const ApplicationScope&) = delete;
    ApplicationScope& operator=(const ApplicationScope&) = delete;

    Application& app();
    std::shared_ptr<Window> window() const { return window_; }
    foundation::ManualClock& clock() { return clock_; }

private:
    foundation::ManualClock clock_;
    std::unique_ptr<Application> previous_;
    std::shared_ptr<Window> window_;
};

}  // namespace platform::ui::testing
