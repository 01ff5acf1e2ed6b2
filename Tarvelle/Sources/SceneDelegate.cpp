/*
 * Drives the scene from login to the application's screens. The first connection asks for a login
 * and registers a user-change handler; either of them leads to setupRootViewController, which
 * prepares the user's store and asks the container for an application. The outcome may arrive on
 * another thread, so it is posted to the main queue, where the window and startupRunning_ are
 * touched. Blocks that outlive a call hold the delegate weakly and lock it again when they run.
 */
#include "Tarvelle/Sources/SceneDelegate.h"

#include "Outside/QuorvaneSDK/QVSDKAuthHelper.h"
#include "Outside/QuorvaneSDK/QVUserAccountManager.h"
#include "Outside/QuorvaneSDK/VaultlynSDKManager.h"
#include "Platform/Declarative/Builders.h"
#include "Platform/Declarative/HostingController.h"
#include "Platform/Dispatch/DispatchQueue.h"
#include "Platform/Dispatch/MainQueue.h"
#include "Platform/Dispatch/QueueAssertion.h"
#include "Platform/UI/AlertController.h"
#include "Platform/UI/Make.h"
#include "Platform/UI/Scene.h"
#include "Platform/UI/Window.h"
#include "Tarvelle/Sources/AppLogger.h"
#include "Tarvelle/Sources/ApplicationContainer.h"
#include "Tarvelle/Sources/Extensions/StringLocalization.h"
#include "Tarvelle/Sources/Protocols/ConfigurableApplication.h"
#include "Tarvelle/Sources/StoreKeysError.h"
#include "Tarvelle/Sources/Views/ErrorView.h"

#include <cstdlib>

namespace tarvelle {

namespace {

using outside::quorvanesdk::QVSDKAuthHelper;

// Posts `block` to the main queue.
void onMain(std::function<void()> block) { platform::dispatch::DispatchQueue::main()->async(std::move(block)); }

}  // namespace

SceneDelegate::SceneDelegate(ApplicationContainer& container) : container_(container) {}

void SceneDelegate::sceneWillConnect(platform::ui::WindowScene& scene, const platform::ui::SceneSession&) {
    DISPATCH_ASSERT_MAIN_THREAD();
    window = std::make_shared<platform::ui::Window>(scene.bounds());
    scene.attach(window);
    window->makeKeyAndVisible();  // the SDK's login shows in the key window
    // Without this a second connection would register another handler, and one user change would
    // then start up twice.
    if (userChangeNotificationHandler) return;
    // A sign-in may also arrive as a user change, whose handler starts up by itself; the checks on
    // the root and startupRunning_ keep this completion from starting a second time beside it.
    QVSDKAuthHelper::loginIfRequired([weakSelf = weak_from_this()] {
        const auto self = weakSelf.lock();
        if (self && self->window && !self->window->rootViewController() && !self->startupRunning_) {
            self->setupRootViewController();
        }
    });
    // The delegate stores this function itself, so a strong capture would be a cycle that keeps
    // the delegate alive for good.
    userChangeNotificationHandler = [weakSelf = weak_from_this()] {
        auto handle = [weakSelf] {
            if (const auto self = weakSelf.lock()) {
                self->resetViewState([weakSelf] {
                    // Locked anew because a dismissal may end after this block has returned, when
                    // the delegate may be gone.
                    const auto again = weakSelf.lock();
                    if (!again) return;
                    if (outside::quorvanesdk::QVUserAccountManager::shared().currentUser()) {
                        again->setupRootViewController();
                    } else {
                        // Logged out: the login shows; the next sign-in is a user change of its own.
                        QVSDKAuthHelper::loginIfRequired([] {});
                    }
                });
            }
        };
        // Already on the main thread the reset begins at once; from elsewhere it must be posted,
        // as it touches the window and leads to setupRootViewController, which asserts the main
        // thread.
        if (platform::dispatch::MainQueue::isMainThread()) {
            handle();
        } else {
            onMain(handle);
        }
    };
    QVSDKAuthHelper::registerBlockForCurrentUserChangeNotifications(userChangeNotificationHandler);
}

void SceneDelegate::resetViewState(std::function<void()> continuation) {
    const auto root = window ? window->rootViewController() : nullptr;
    if (root && root->presentedViewController()) {
        root->dismiss(false, [weakSelf = weak_from_this(), continuation = std::move(continuation)] {
            if (weakSelf.lock()) continuation();
        });
        // `continuation` now belongs to the dismissal's completion; falling through would call a
        // moved-from function, and before the dismissal is done.
        return;
    }
    continuation();
}

// Returns before the outcome is handled: success installs the new root, failure goes to
// showFailure. A root already in the window stays until then.
void SceneDelegate::setupRootViewController() {
    DISPATCH_ASSERT_MAIN_THREAD();
    if (std::getenv(kTestRunEnvironmentKey)) return;
    outside::quorvanesdk::VaultlynSDKManager::initializeSDK();
    outside::quorvanesdk::VaultlynSDKManager::sharedManager().setupUserStoreFromDefaultConfig();
    // Set before the container is called. Both outcomes clear it in a block posted to the main
    // queue, so even an answer given during the call clears it after this line.
    startupRunning_ = true;
    container_.configureableApplication([weakSelf = weak_from_this()](ApplicationContainer::StartupResult result) {
        if (result.isSuccess()) {
            onMain([weakSelf, application = result.value()] {
                const auto self = weakSelf.lock();
                if (!self) return;
                // Cleared before the window is checked, so that a start-up whose window has gone
                // does not leave the flag set.
                self->startupRunning_ = false;
                if (!self->window) return;
                self->window->setRootViewController(application->rootViewController());
                self->window->makeKeyAndVisible();
            });
            return;
        }
        // A failure may carry no error: it is logged as "nil", the cast below then yields null,
        // and the user sees the general restart message.
        const auto description = result.error() ? result.error()->description() : std::string("nil");
        AppLogger::log("Unable to bootstrap configurable app: " + description, LogType::fault, kLogType);
        const auto* keys = dynamic_cast<const StoreKeysError*>(result.error().get());
        // The kind is copied out because `keys` points into the error held by `result`, which the
        // posted block does not keep.
        const auto keysFailure = keys ? std::optional(keys->kind()) : std::nullopt;
        onMain([weakSelf, description, keysFailure] {
            if (const auto self = weakSelf.lock()) {
                self->startupRunning_ = false;
                self->showFailure(description, keysFailure);
            }
        });
    });
}

void SceneDelegate::showFailure(const std::string& description, std::optional<StoreKeysError::Kind> keysFailure) {
    if (!window) return;
    // Any root counts as existing screens, the error screen of an earlier failure included. The
    // alert carries neither `description` nor the kind of keys failure; the description is in the
    // log.
    if (const auto root = window->rootViewController()) {
        auto alert = platform::ui::make<platform::ui::AlertController>(localized("error"), localized("unable-to-bootstrap"),
                                                                      platform::ui::AlertStyle::alert);
        alert->addAction(std::make_shared<platform::ui::AlertAction>(localized("ok"),
                                                                      platform::ui::AlertActionStyle::defaultStyle));
        root->present(alert, true);
        return;
    }
    // A start without its keys fails again at every restart: its screen says what is wrong, and the way out,
    // instead. A key store that cannot be used for now says why, and that a start once it is mended works.
    std::string message;
    // An empty optional equals neither kind, so a failure that is not about keys falls through to
    // the restart message.
    if (keysFailure == StoreKeysError::Kind::missingOrDamaged) {
        message = localized("unable-to-bootstrap-keys-missing");
    } else if (keysFailure == StoreKeysError::Kind::unavailable) {
        message = localizedWithFormat("unable-to-bootstrap-keys-unavailable", {description});
    } else {
        message = localizedWithFormat("unable-to-bootstrap-restart", {description});
    }
    // The error screen becomes the window's root, so the login completion no longer starts up over
    // it; a user change still does.
    window->setRootViewController(platform::ui::make<platform::declarative::HostingController>(
        platform::declarative::component<ErrorView>(localized("error"), message, std::nullopt, nullptr)));
    window->makeKeyAndVisible();
}

}  // namespace tarvelle
