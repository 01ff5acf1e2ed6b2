// The window scene's delegate: creates the window, signs the user in (once per delegate), runs the
// composition root and installs the application's root view controller, or shows why it could not:
// the error screen on a first launch (which asks for a restart, unless the start failed for want of the
// keys that protect the data: then it says that they are missing or damaged and the way out, or that the
// key store cannot be used, why, and that a start once that is mended works), an alert over the existing
// screens later. Every user change, and
// every post of the user-did-switch notification, dismisses what is presented and starts over; a change
// that leaves nobody signed in (a logout) shows the SDK's login instead, whose sign-in starts over.
//
// Under a unit-test run (the environment holds "XCTestConfigurationFilePath") the start-up does nothing.
// The login's completion starts up only while the window has no root and no start-up is under way.
//
// Thread safety: main thread. Start-up outcomes are handled on the main queue.
#pragma once

#include "Platform/UI/SceneDelegate.h"
#include "Tarvelle/Export.h"
#include "Tarvelle/Sources/StoreKeysError.h"

#include <functional>
#include <memory>
#include <optional>

namespace platform::ui {
class Window;
}

namespace tarvelle {

class ApplicationContainer;

class TARVELLE_EXPORT SceneDelegate : public platform::ui::WindowSceneDelegate,
                                      public std::enable_shared_from_this<SceneDelegate> {
public:
    static constexpr const char* kClassName = "SceneDelegate";
    static constexpr const char* kLogType = "Tarvelle/SceneDelegate";
    static constexpr const char* kTestRunEnvironmentKey = "XCTestConfigurationFilePath";

    // `container` must outlive the delegate.
    explicit SceneDelegate(ApplicationContainer& container);
    SceneDelegate(const SceneDelegate&) = delete;
    SceneDelegate& operator=(const SceneDelegate&) = delete;

    void sceneWillConnect(platform::ui::WindowScene& scene, const platform::ui::SceneSession& session) override;

    // Runs one start-up (see the header comment).
    void setupRootViewController();
    // The user-change handler's body: dismisses without animation what the root presents, then runs
    // `continuation`; at once when nothing is presented.
    void resetViewState(std::function<void()> continuation);

    std::shared_ptr<platform::ui::Window> window;
    // Registered with the SDK on the first connection; its presence marks the scene as set up.
    std::function<void()> userChangeNotificationHandler;

private:
    // The error screen, or an alert over the screens there are; `keysFailure`: the start failed for want of
    // the keys that protect the data, of that kind (see StoreKeysError).
    void showFailure(const std::string& description, std::optional<StoreKeysError::Kind> keysFailure);

    ApplicationContainer& container_;
    bool startupRunning_ = false;
};

}  // namespace tarvelle
