/*
 * Makes delegates from factories registered by name and drives them: main() launches, the launch
 * makes the application delegate and connects the first scene, and the loop then turns until
 * terminate() sets its flag. Factories sit in a process-wide registry with its own mutex and must
 * be registered before a launch or a new scene looks them up. Background tasks sit in a map behind
 * a second mutex. The delegate, the scenes and the terminated flag have no lock and belong to the
 * main thread.
 */
#include "Outside/QuorvaneSDK/QVApplication.h"

#include "Platform/Foundation/ApplicationNotifications.h"
#include "Platform/Foundation/Bundle.h"
#include "Platform/Foundation/JSON.h"
#include "Platform/Foundation/NotificationCenter.h"
#include "Platform/UI/Application.h"
#include "Platform/Web/MainLoop.h"

#include <chrono>
#include <iostream>
#include <stdexcept>
#include <utility>

namespace outside::quorvanesdk {

namespace {

using platform::foundation::JSON;

struct ClassRegistry {
    std::mutex mutex;
    std::map<std::string, QVApplication::ApplicationDelegateFactory> applicationDelegates;
    std::map<std::string, QVApplication::SceneDelegateFactory> sceneDelegates;
};

// Made on first use, so a class registered from a static initializer in another source file finds
// the maps already constructed.
ClassRegistry& registry() {
    static ClassRegistry classes;
    return classes;
}

// The scene delegate class the main bundle names for `configuration`; empty when it names none.
std::string sceneDelegateClassName(const platform::ui::SceneConfiguration& configuration) {
    // A class named by the application delegate wins; the bundle is consulted only when that name
    // is empty.
    if (!configuration.delegateClassName.empty()) return configuration.delegateClassName;
    const auto manifest = platform::foundation::Bundle::main()->objectForInfoDictionaryKey("UIApplicationSceneManifest");
    if (!manifest || !manifest->is_object()) return {};
    const auto configurations = manifest->value("UISceneConfigurations", JSON::object());
    // The type is checked at each level, so a missing or misshapen manifest ends as an empty list
    // and an empty name.
    const auto entries = configurations.is_object() ? configurations.value(configuration.sessionRole, JSON::array())
                                                    : JSON::array();
    for (const auto& entry : entries.is_array() ? entries : JSON::array()) {
        // The default is null, which equals no text, so an entry without a name does not match
        // even an empty configuration name. The first match ends the search, also when it names no
        // class.
        if (entry.is_object() && entry.value("UISceneConfigurationName", JSON()) == configuration.name) {
            const auto name = entry.value("UISceneDelegateClassName", JSON());
            return name.is_string() ? name.get<std::string>() : std::string();
        }
    }
    return {};
}

}  // namespace

QVApplication& QVApplication::shared() {
    // Never destroyed: its delegate and scenes hold the host's screens and what they show, which end with
    // the process rather than in static destruction, after the worker pool and the libraries they use
    // have stopped.
    static auto* application = new QVApplication();
    return *application;
}

void QVApplication::registerApplicationDelegateClass(std::string name, ApplicationDelegateFactory factory) {
    std::lock_guard lock(registry().mutex);
    // Registering a name again replaces its factory; delegates already made are unaffected.
    registry().applicationDelegates[std::move(name)] = std::move(factory);
}

void QVApplication::registerSceneDelegateClass(std::string name, SceneDelegateFactory factory) {
    std::lock_guard lock(registry().mutex);
    registry().sceneDelegates[std::move(name)] = std::move(factory);
}

int QVApplication::main(const std::string& principalClassName, const std::string& delegateClassName) {
    if (principalClassName != kClassName) {
        std::cerr << "Unknown application class " << principalClassName << std::endl;
        return 1;
    }
    platform::web::MainLoop loop;
    auto& application = shared();
    try {
        application.launch(delegateClassName);
    } catch (const std::exception& error) {
        std::cerr << error.what() << std::endl;
        return 1;
    }
    // The hour bounds only a single wait: if it runs out while the application is still running,
    // the loop is entered again. A terminate() during the launch skips the loop altogether.
    while (!application.isTerminated()) {
        loop.runUntil([&] { return application.isTerminated(); }, std::chrono::hours(1));
    }
    return 0;
}

void QVApplication::launch(const std::string& delegateClassName) {
    ApplicationDelegateFactory factory;
    {
        std::lock_guard lock(registry().mutex);
        const auto it = registry().applicationDelegates.find(delegateClassName);
        // The factory is copied out and called after the lock is released, so the delegate's
        // construction may itself register classes without blocking on this mutex.
        if (it != registry().applicationDelegates.end()) factory = it->second;
    }
    if (!factory) throw std::runtime_error("Unknown application delegate class " + delegateClassName);
    // Stored before didFinishLaunching(), so delegate() already answers during that call. The
    // scene comes last because connectScene() asks this delegate for the configuration.
    delegate_ = factory();
    if (!delegate_->didFinishLaunching()) throw std::runtime_error("The application delegate refused the launch");
    connectScene();
}

std::shared_ptr<platform::ui::WindowScene> QVApplication::connectScene() {
    // The number follows the scenes now connected: with none the session is "scene-1", with one
    // "scene-2". After disconnectScenes() the numbering starts again at 1.
    platform::ui::SceneSession session{"scene-" + std::to_string(scenes_.size() + 1),
                                       platform::ui::kWindowApplicationSessionRole};
    // Before a launch there is no delegate to ask, so a default configuration is used.
    const auto configuration = delegate_ ? delegate_->configurationForConnecting(session)
                                         : platform::ui::SceneConfiguration{};
    auto scene = std::make_shared<platform::ui::WindowScene>(session,
                                                             platform::ui::Application::shared().mainScreen().bounds);
    scene->delegate = makeSceneDelegate(configuration);
    // The scene is listed before its delegate is told, so connectedScenes() already includes it in
    // sceneWillConnect(). A scene without a delegate is kept all the same.
    scenes_.push_back(scene);
    if (scene->delegate) scene->delegate->sceneWillConnect(*scene, session);
    return scene;
}

void QVApplication::disconnectScenes() {
    // The list is emptied first, so a delegate that looks finds no connected scenes and may
    // connect a new one without disturbing this loop. The local copy keeps the scenes alive until
    // each delegate has been told.
    const auto scenes = std::exchange(scenes_, {});
    for (const auto& scene : scenes) {
        if (scene->delegate) scene->delegate->sceneDidDisconnect(*scene);
    }
}

std::shared_ptr<platform::ui::WindowSceneDelegate> QVApplication::makeSceneDelegate(
    const platform::ui::SceneConfiguration& configuration) const {
    const auto name = sceneDelegateClassName(configuration);
    std::lock_guard lock(registry().mutex);
    const auto it = registry().sceneDelegates.find(name);
    // An unregistered name, the empty one included, gives a scene without a delegate, whereas an
    // unknown application delegate ends the launch. The factory runs under the registry lock, so
    // it must not register classes itself.
    return it == registry().sceneDelegates.end() ? nullptr : it->second();
}

void QVApplication::enterBackground() {
    // This walks the live list, not a copy, so a delegate must not connect or disconnect scenes
    // during the call.
    for (const auto& scene : scenes_) {
        if (scene->delegate) scene->delegate->sceneDidEnterBackground(*scene);
    }
    platform::foundation::NotificationCenter::defaultCenter().post(
        platform::foundation::kApplicationDidEnterBackgroundNotification);
}

// Only sets the flag, which ends the loop in main() when it is next tested; scenes are not
// disconnected here.
void QVApplication::terminate() { terminated_ = true; }

QVApplication::BackgroundTaskIdentifier QVApplication::beginBackgroundTask(std::string name,
                                                                           std::function<void()> expirationHandler) {
    std::lock_guard lock(tasksMutex_);
    if (!tasksAllowed_) return kInvalidBackgroundTask;
    // Identifiers count up from 1, which keeps 0 free for a refusal and makes the map's order the
    // order in which tasks began.
    const auto identifier = nextTask_++;
    tasks_.emplace(identifier, BackgroundTask{std::move(name), std::move(expirationHandler)});
    return identifier;
}

void QVApplication::endBackgroundTask(BackgroundTaskIdentifier identifier) {
    std::lock_guard lock(tasksMutex_);
    // An identifier that is unknown, already ended or kInvalidBackgroundTask erases nothing.
    tasks_.erase(identifier);
}

void QVApplication::setBackgroundTasksAllowed(bool allowed) {
    std::lock_guard lock(tasksMutex_);
    // Affects later begins only; tasks already running stay listed.
    tasksAllowed_ = allowed;
}

std::vector<std::string> QVApplication::runningBackgroundTasks() const {
    std::lock_guard lock(tasksMutex_);
    std::vector<std::string> names;
    for (const auto& [identifier, task] : tasks_) names.push_back(task.name);
    return names;
}

void QVApplication::expireBackgroundTasks() {
    std::vector<std::function<void()>> handlers;
    {
        std::lock_guard lock(tasksMutex_);
        // Handlers are copied and run after the lock is released, because a handler may call
        // endBackgroundTask(), which takes the same mutex. Tasks are not erased here: one whose
        // handler does not end it stays listed, and its handler runs again at the next expiry.
        for (const auto& [identifier, task] : tasks_) handlers.push_back(task.expirationHandler);
    }
    for (const auto& handler : handlers) {
        // A task may have been begun without a handler, and calling an empty std::function would
        // throw.
        if (handler) handler();
    }
}

}  // namespace outside::quorvanesdk
