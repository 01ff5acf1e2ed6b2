// The phone OS's application object and device services: the main screen, the device, the key window,
// the recorded animations and the refused presentations. One per process; testing::ApplicationScope
// installs a fresh one for a test and puts the previous one back.
//
// Thread safety: main thread only, except pasteboard(), which any thread may use.
#pragma once

#include "Platform/UI/AccessibilityCenter.h"
#include "Platform/UI/AnimationRecorder.h"
#include "Platform/UI/Export.h"
#include "Platform/UI/Geometry.h"
#include "Platform/UI/Pasteboard.h"
#include "Platform/UI/TraitCollection.h"

#include <memory>
#include <string>
#include <vector>

namespace platform::ui {

class NavigationBar;
class Window;
namespace testing {
class ApplicationScope;
}

enum class DeviceOrientation : uint8_t {
    unknown,
    portrait,
    portraitUpsideDown,
    landscapeLeft,
    landscapeRight,
    faceUp,
    faceDown
};

struct Screen {
    Rect bounds{{0, 0}, {390, 844}};
    double scale = 3;
};

struct Device {
    std::string systemVersion;  // the kernel release
    std::string model = "phone";
    Idiom idiom = Idiom::phone;
    DeviceOrientation orientation = DeviceOrientation::portrait;
};

// A presentation that did not happen: the controllers' class names and why ("not in a window",
// "already presenting").
struct RefusedPresentation {
    std::string presenter, presented, reason;
    bool operator==(const RefusedPresentation&) const = default;
};

class PLATFORM_UI_EXPORT Application {
public:
    Application(const Application&) = delete;
    Application& operator=(const Application&) = delete;
    ~Application();

    static Application& shared();

    std::shared_ptr<Window> keyWindow() const { return keyWindow_.lock(); }
    Screen& mainScreen();
    Device& currentDevice();
    AnimationRecorder& animations() { return animations_; }
    // The accessibility notifications posted, and the screen reader setting.
    AccessibilityCenter& accessibility() { return accessibility_; }
    const std::vector<RefusedPresentation>& refusedPresentations() const { return refused_; }

    // The navigation-bar appearance proxy of this application (NavigationBar::appearance()).
    NavigationBar& navigationBarAppearance();
    // Device services, recorded.
    // The general pasteboard; any thread.
    Pasteboard& pasteboard() { return pasteboard_; }
    // Records `url` as opened; nothing is launched. Callers decide which addresses they hand over.
    void open(std::string url);
    // The addresses open() was given, oldest first.
    const std::vector<std::string>& openedURLs() const { return openedURLs_; }
    // How many selection haptics were played (SelectionFeedbackGenerator).
    int selectionFeedbackCount() const { return selectionFeedbackCount_; }

private:
    friend class SelectionFeedbackGenerator;
    friend class ViewController;
    friend class Window;
    friend class testing::ApplicationScope;

    Application();
    // Makes `next` the shared application and returns the one it replaces.
    static std::unique_ptr<Application> install(std::unique_ptr<Application> next);

    std::weak_ptr<Window> keyWindow_;
    Screen screen_;
    Device device_;
    AnimationRecorder animations_;
    AccessibilityCenter accessibility_;
    std::vector<RefusedPresentation> refused_;

    std::shared_ptr<NavigationBar> navigationBarAppearance_;
    Pasteboard pasteboard_;
    std::vector<std::string> openedURLs_;
    int selectionFeedbackCount_ = 0;
};

}  // namespace platform::ui
