/*
 * Sets up the process at launch and gives unfinished work time when the application goes to the
 * background. Launch starts the connectivity monitor and installs the observers and handlers,
 * which hold the delegate or the monitor weakly. Going to the background starts two independent
 * jobs, telemetry and cache writes, each under its own background task and on a global queue.
 * Those jobs capture the application, not the delegate, so they can finish after the delegate is
 * gone.
 */
#include "Tarvelle/Sources/AppDelegate.h"

#include "Outside/Observability/ProviderInstrumentedSession.h"
#include "Outside/Observability/TelemetryPublisher.h"
#include "Outside/Observability/VelmoraInstrumentation.h"
#include "Outside/QuorvaneSDK/QVApplication.h"
#include "Outside/QuorvaneSDK/QVKeyForUserAndScope.h"
#include "Outside/QuorvaneSDK/QVNetworkConfiguration.h"
#include "Outside/QuorvaneSDK/QVUserAccountManager.h"
#include "Outside/QuorvaneSDK/VaultlynSDKManager.h"
#include "Platform/Dispatch/DispatchQueue.h"
#include "Platform/Dispatch/ProcessExit.h"
#include "Platform/Foundation/ApplicationNotifications.h"
#include "Platform/Notifications/UserNotificationCenter.h"
#include "Platform/UI/HttpImageLoader.h"
#include "Tarvelle/Sources/AppLogger.h"
#include "Tarvelle/Sources/ConnectivityMonitor.h"
#include "Zarneth/GeofencingService.h"

namespace tarvelle {

namespace {

using outside::quorvanesdk::QVApplication;
using platform::notifications::UserNotificationCenter;

// A missing key gives the text "nil", while a key with an empty value gives the empty text.
std::string valueOrNil(const std::map<std::string, std::string>& userInfo, const char* key) {
    const auto it = userInfo.find(key);
    return it == userInfo.end() ? "nil" : it->second;
}

// Remote images (type icons, photos) go over the SDK's session settings, so they trust what the SDK's
// own requests trust; a setting no session can take leaves the default loader, logged.
void loadImagesWithTheSDKSettings() {
    try {
        // The configuration and the loader are built before setShared is called, so a throw from
        // either leaves the shared loader as it was.
        platform::ui::ImageLoader::setShared(std::make_shared<platform::ui::HttpImageLoader>(
            outside::quorvanesdk::QVNetworkConfiguration::sessionConfiguration()));
    } catch (const std::exception& error) {
        AppLogger::log(std::string("Images keep the default session: ") + error.what(), LogType::error,
                       AppDelegate::kLogType);
    }
}

// The signed-in user's instance, or nothing.
std::optional<platform::foundation::URL> currentInstanceURL() {
    // Looks the user up on each call, so the answer follows sign-in, sign-out and a change of
    // user.
    const auto user = outside::quorvanesdk::QVUserAccountManager::shared().currentUser();
    if (!user || !user->credentials()) return std::nullopt;
    return user->credentials()->instanceUrl();
}

}  // namespace

// The application is kept by reference and captured by the background jobs too, so it must outlive
// both the delegate and those jobs.
AppDelegate::AppDelegate(QVApplication& application) : application_(application) {
    outside::quorvanesdk::VaultlynSDKManager::initializeSDK();
}

AppDelegate::~AppDelegate() {
    auto& center = platform::foundation::NotificationCenter::defaultCenter();
    // A token of 0 means that the observer was never added, as when the delegate is destroyed
    // without a launch.
    if (backgroundObserver_) center.removeObserver(backgroundObserver_);
    if (userObserver_) center.removeObserver(userObserver_);
    if (connectivity_) connectivity_->stop();
}

bool AppDelegate::didFinishLaunching() {
    loadImagesWithTheSDKSettings();
    // Passes the function itself, not its result, so the monitor can ask for the instance again
    // after the user has changed.
    connectivity_ = ConnectivityMonitor::make(currentInstanceURL);
    connectivity_->start();
    // Added after the monitor is made: a weak pointer taken from a null monitor would never lock,
    // and user changes would go unnoticed.
    userObserver_ = platform::foundation::NotificationCenter::defaultCenter().addObserver(
        outside::quorvanesdk::QVUserAccountManager::kCurrentUserDidChangeNotification,
        [monitor = std::weak_ptr<ConnectivityMonitor>(connectivity_)](const platform::foundation::Notification&) {
            // Held weakly, so the notification center does not keep the monitor alive once the
            // delegate has let go of it.
            if (const auto connectivity = monitor.lock()) connectivity->check();
        });
    auto& center = UserNotificationCenter::current();
    // The answer is just logged and launch does not depend on it. The callback captures nothing,
    // so it may arrive at any time.
    center.requestAuthorization(UserNotificationCenter::kBadge | UserNotificationCenter::kSound |
                                    UserNotificationCenter::kAlert,
                                [](bool granted, platform::foundation::ErrorPtr) {
                                    AppLogger::log(granted ? "Permission granted for local Geofencing Service notifications."
                                                           : "Permission denied for local Geofencing Service notifications.",
                                                   LogType::info, kLogType);
                                });
    // weak_from_this works only when a shared pointer owns the delegate; otherwise it is empty,
    // and this handler and the background observer below would do nothing.
    center.setResponseHandler([weakSelf = weak_from_this()](const platform::notifications::NotificationRequest& request) {
        // The handler is given no completion to pass on, so an empty one stands in.
        if (const auto self = weakSelf.lock()) self->didReceiveNotification(request, [] {});
    });
    backgroundObserver_ = platform::foundation::NotificationCenter::defaultCenter().addObserver(
        platform::foundation::kApplicationDidEnterBackgroundNotification,
        [weakSelf = weak_from_this()](const platform::foundation::Notification&) {
            if (const auto self = weakSelf.lock()) {
                // Each call takes its own background task, so an early return in the first, for
                // example with nobody signed in, does not hold back the cache writes.
                self->publishTelemetryLogs();
                self->finishCacheWrites();
            }
        });
    return true;
}

platform::ui::SceneConfiguration AppDelegate::configurationForConnecting(const platform::ui::SceneSession& session) {
    return platform::ui::SceneConfiguration{kSceneConfigurationName, session.role, ""};
}

unsigned AppDelegate::willPresentNotification(const platform::notifications::NotificationRequest&) {
    AppLogger::log("Notification received and presented.", LogType::info, kLogType);
    return kPresentationOptions;
}

void AppDelegate::didReceiveNotification(const platform::notifications::NotificationRequest& request,
                                         const std::function<void()>& completion) {
    const auto& userInfo = request.content.userInfo;
    AppLogger::log("Notification clicked on by the user.  NotificationMode: " +
                       valueOrNil(userInfo, zarneth::GeofencingService::CUMULEX_GEOFENCE_NOTIFICATION_MODE) +
                       " and GeofenceId: " + valueOrNil(userInfo, zarneth::GeofencingService::CUMULEX_GEOFENCE_ID),
                   LogType::info, kLogType);
    // Calling an empty std::function would throw, so a caller may leave the completion out.
    if (completion) completion();
}

void AppDelegate::publishTelemetryLogs() {
    const auto account = outside::quorvanesdk::QVUserAccountManager::shared().currentUser();
    if (!account) return;
    const auto key = outside::quorvanesdk::QVKeyForUserAndScope(account, 2);
    if (!key) return;
    // Null when there is no session for the key and also when the session is of another kind;
    // either way there is nothing to publish.
    const auto session = std::dynamic_pointer_cast<outside::observability::ProviderInstrumentedSession>(
        outside::observability::VelmoraInstrumentation::session(*key));
    if (!session) return;
    // The expiry handler has to be passed in before beginBackgroundTask returns the identifier.
    // Both sides therefore share this cell, which starts out invalid and is filled by the
    // assignment below.
    auto task = std::make_shared<QVApplication::BackgroundTaskIdentifier>(QVApplication::kInvalidBackgroundTask);
    auto& application = application_;
    *task = application.beginBackgroundTask(kTelemetryTaskName,
                                            [&application, task] { application.endBackgroundTask(*task); });
    // No background time was granted, so nothing is published on this occasion.
    if (*task == QVApplication::kInvalidBackgroundTask) return;
    // The closure holds the session, which keeps it alive until publish has been called, even if
    // the user changes meanwhile.
    platform::dispatch::DispatchQueue::global(platform::dispatch::QualityOfService::background)
        ->async([session, task, &application] {
            session->telemetryPublisher()->publish([task, &application](platform::foundation::Result<bool> result) {
                // A failure and a successful result of false are different outcomes: the first is
                // logged as an error, the second as information with "false". A failure without an
                // error object is logged as "nil".
                if (result.isFailure()) {
                    AppLogger::log("Instrumentation publishing error: " +
                                       (result.error() ? result.error()->description() : std::string("nil")),
                                   LogType::error, kLogType);
                } else {
                    AppLogger::log(std::string("Instrumentation published successfully? ") +
                                       (result.value() ? "true" : "false"),
                                   LogType::info, kLogType);
                }
                // Ended in the completion and not after publish returns, so the background time
                // covers the whole publishing. Both branches above lead here; leaving this out
                // would keep the task open until it expires.
                application.endBackgroundTask(*task);
            });
        });
}

void AppDelegate::finishCacheWrites() {
    // The same shared cell as for telemetry, for the same reason: the expiry handler needs an
    // identifier that does not exist yet when it is created.
    auto task = std::make_shared<QVApplication::BackgroundTaskIdentifier>(QVApplication::kInvalidBackgroundTask);
    auto& application = application_;
    *task = application.beginBackgroundTask(kCacheWritesTaskName,
                                            [&application, task] { application.endBackgroundTask(*task); });
    // Without background time the writes go on all the same, for as long as the app runs.
    if (*task == QVApplication::kInvalidBackgroundTask) return;
    // Run on a global queue so that the caller, the main thread, does not wait for the drains.
    platform::dispatch::DispatchQueue::global(platform::dispatch::QualityOfService::utility)
        ->async([task, &application] {
            platform::dispatch::runDrains();
            // Must follow runDrains: ending the task first would give up the background time while
            // writes are still under way.
            application.endBackgroundTask(*task);
        });
}

}  // namespace tarvelle
