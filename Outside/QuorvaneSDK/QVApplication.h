// The SDK's application object, run on the GLib main loop: it makes the application delegate and the
// scene delegates from classes registered by name, launches, connects one window scene of the main
// screen's size (390 x 844), and keeps the background tasks the application begins.
//
// main(principal, delegate) is the program's whole entry: it launches and runs the main loop until
// terminate(). launch() alone does the same without the loop, for tests that drain the main queue.
// The scene delegate's class is the one the main bundle's Info.json names for the configuration the
// application delegate picks: "UIApplicationSceneManifest" / "UISceneConfigurations" / <role> is a list of
// {"UISceneConfigurationName": ..., "UISceneDelegateClassName": ...}.
//
// Background tasks: begin gives a task identifier, never kInvalidBackgroundTask while tasks are allowed;
// end removes it. expireBackgroundTasks() runs the expiration handlers of the tasks still running.
//
// Thread safety: launch, main, connectScene, disconnectScenes, enterBackground and terminate on the main
// thread; the class registry and the background tasks from any thread.
#pragma once

#include "Outside/QuorvaneSDK/Export.h"
#include "Platform/UI/ApplicationDelegate.h"
#include "Platform/UI/Scene.h"
#include "Platform/UI/SceneDelegate.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace outside::quorvanesdk {

class OUTSIDE_QUORVANE_SDK_EXPORT QVApplication {
public:
    using BackgroundTaskIdentifier = std::uint64_t;
    static constexpr BackgroundTaskIdentifier kInvalidBackgroundTask = 0;
    static constexpr const char* kClassName = "QVApplication";

    using ApplicationDelegateFactory = std::function<std::shared_ptr<platform::ui::ApplicationDelegate>()>;
    using SceneDelegateFactory = std::function<std::shared_ptr<platform::ui::WindowSceneDelegate>()>;

    QVApplication() = default;
    QVApplication(const QVApplication&) = delete;
    QVApplication& operator=(const QVApplication&) = delete;

    // The running application; the one made by main(), else one made on first use. It is never destroyed.
    static QVApplication& shared();

    static void registerApplicationDelegateClass(std::string name, ApplicationDelegateFactory factory);
    static void registerSceneDelegateClass(std::string name, SceneDelegateFactory factory);

    // Launches with the classes given by name and runs the main loop until terminate(); returns the
    // process's exit status: 1 (and a line on stderr) when a class is unknown or the launch fails.
    static int main(const std::string& principalClassName, const std::string& delegateClassName);

    // Makes the delegate, tells it the launch finished and connects the window scene. Throws
    // std::runtime_error for an unknown class or a refused launch.
    void launch(const std::string& delegateClassName);
    // Connects one more window scene session (the first at launch).
    std::shared_ptr<platform::ui::WindowScene> connectScene();
    // Tells each connected scene's delegate that it disconnected, then drops the scenes (and with them
    // their delegates and windows, unless held elsewhere).
    void disconnectScenes();
    // Tells each scene's delegate, then posts the did-enter-background notification.
    void enterBackground();
    void terminate();
    bool isTerminated() const { return terminated_; }

    std::shared_ptr<platform::ui::ApplicationDelegate> delegate() const { return delegate_; }
    const std::vector<std::shared_ptr<platform::ui::WindowScene>>& connectedScenes() const { return scenes_; }

    BackgroundTaskIdentifier beginBackgroundTask(std::string name, std::function<void()> expirationHandler);
    void endBackgroundTask(BackgroundTaskIdentifier identifier);
    // Whether the system grants background tasks (a refusal answers kInvalidBackgroundTask).
    void setBackgroundTasksAllowed(bool allowed);
    // The names of the tasks begun and not ended, oldest first.
    std::vector<std::string> runningBackgroundTasks() const;
    void expireBackgroundTasks();

private:
    struct BackgroundTask {
        std::string name;
        std::function<void()> expirationHandler;
    };

    std::shared_ptr<platform::ui::WindowSceneDelegate> makeSceneDelegate(
        const platform::ui::SceneConfiguration& configuration) const;

    std::shared_ptr<platform::ui::ApplicationDelegate> delegate_;
    std::vector<std::shared_ptr<platform::ui::WindowScene>> scenes_;
    bool terminated_ = false;

    mutable std::mutex tasksMutex_;
    bool tasksAllowed_ = true;
    BackgroundTaskIdentifier nextTask_ = 1;
    std::map<BackgroundTaskIdentifier, BackgroundTask> tasks_;
};

}  // namespace outside::quorvanesdk
