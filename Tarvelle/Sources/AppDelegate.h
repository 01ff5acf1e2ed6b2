// The application's delegate: starts the SDK's document store, loads remote images over the SDK's session
// settings from the launch on, starts the host's connectivity monitor over the signed-in user's instance
// (checked again on every user change), asks for the local-notification permission, logs notification
// taps, picks the "Default Configuration" scene configuration and, each time the application goes to the
// background, publishes the user's telemetry inside a background task "TelemetryPublisher" (on a
// background queue; nothing without a user, a key or a session) and, inside a background task
// "CacheWrites", runs a round of the process's drains on a background queue (every drain registered, the
// primer's unsaved records among them, then every write the caches were handed, on disk:
// Platform/Dispatch/ProcessExit.h): a phone may end a backgrounded app without an exit.
//
// Ownership: made as a shared object; the notification handlers it installs hold it weakly.
//
// Thread safety: called on the main thread; telemetry completions arrive on the publisher's threads.
#pragma once

#include "Platform/Foundation/NotificationCenter.h"
#include "Platform/UI/ApplicationDelegate.h"
#include "Tarvelle/Export.h"

#include <functional>
#include <memory>

namespace outside::quorvanesdk {
class QVApplication;
}
namespace platform::notifications {
struct NotificationRequest;
}

namespace tarvelle {

class ConnectivityMonitor;

class TARVELLE_EXPORT AppDelegate : public platform::ui::ApplicationDelegate,
                                    public std::enable_shared_from_this<AppDelegate> {
public:
    static constexpr const char* kClassName = "AppDelegate";
    static constexpr const char* kLogType = "Tarvelle/AppDelegate";
    static constexpr const char* kSceneConfigurationName = "Default Configuration";
    static constexpr const char* kTelemetryTaskName = "TelemetryPublisher";
    static constexpr const char* kCacheWritesTaskName = "CacheWrites";
    // Banner, list and sound.
    static constexpr unsigned kPresentationOptions = 16 | 8 | 2;

    // Starts the SDK. Background tasks are begun on `application`.
    explicit AppDelegate(outside::quorvanesdk::QVApplication& application);
    ~AppDelegate() override;
    AppDelegate(const AppDelegate&) = delete;
    AppDelegate& operator=(const AppDelegate&) = delete;

    bool didFinishLaunching() override;
    platform::ui::SceneConfiguration configurationForConnecting(const platform::ui::SceneSession& session) override;
    bool open(const std::string&) override { return false; }

    // A notification arriving in the foreground: always shown (banner, list and sound).
    unsigned willPresentNotification(const platform::notifications::NotificationRequest& request);
    // A tapped notification: logs its geofence mode and id, then calls `completion`.
    void didReceiveNotification(const platform::notifications::NotificationRequest& request,
                                const std::function<void()>& completion);
    void publishTelemetryLogs();
    // Keeps a background task until a round of the process's drains (runDrains) is done.
    void finishCacheWrites();

    // The connectivity monitor started at launch; null before.
    const std::shared_ptr<ConnectivityMonitor>& connectivityMonitor() const { return connectivity_; }

private:
    outside::quorvanesdk::QVApplication& application_;
    platform::foundation::NotificationCenter::Token backgroundObserver_ = 0;
    platform::foundation::NotificationCenter::Token userObserver_ = 0;
    std::shared_ptr<ConnectivityMonitor> connectivity_;
};

}  // namespace tarvelle
