/*
 * Gets a user signed in and lets the callers who asked for one go on. Callers who find no current
 * or kept account queue in one process-wide LoginState, and the first of them puts up the login
 * screen. When its model reports an account, signedIn keeps it, makes it current, takes the screen
 * down and runs the queued callers. If the screen can't be put up, the queue and the flag are
 * reset, so a later call can try again.
 */
#include "Outside/QuorvaneSDK/QVSDKAuthHelper.h"

#include "Outside/QuorvaneSDK/QVAccountStore.h"
#include "Outside/QuorvaneSDK/QVLoginView.h"
#include "Outside/QuorvaneSDK/QVRestAPI.h"
#include "Outside/QuorvaneSDK/QVUserAccountManager.h"
#include "Platform/Declarative/Builders.h"
#include "Platform/Declarative/HostingController.h"
#include "Platform/Dispatch/DispatchQueue.h"
#include "Platform/Foundation/NotificationCenter.h"
#include "Platform/UI/Application.h"
#include "Platform/UI/TransitionCoordinator.h"
#include "Platform/UI/Window.h"

#include <mutex>
#include <stdexcept>
#include <vector>

namespace outside::quorvanesdk {

namespace {

// The login screen's address, and the callers waiting while the screen is up.
struct LoginState {
    // Guards the fields below. Not recursive, so it is released before presentLogin, which locks
    // it again, and before completions run, since they may call loginIfRequired.
    std::mutex mutex;
    std::string serverURL;
    bool showing = false;
    std::vector<std::function<void()>> waiting;
};

LoginState& loginState() {
    static auto* shared = new LoginState();
    return *shared;
}

// The screen to present the login over; null when the key window has no root yet (the login then is
// the root until it ends).
std::shared_ptr<platform::ui::ViewController> topmostController(const std::shared_ptr<platform::ui::Window>& window) {
    if (!window) throw std::logic_error("There is no window to show the login screen on");
    auto top = window->rootViewController();
    if (!top) return nullptr;
    while (auto presented = top->presentedViewController()) top = presented;
    return top;
}

// Dismisses the login screen. The layer refuses a dismissal while the screen's presentation is still
// under way (a sign-in can end that soon when typed by a script), so such a screen goes once it has ended.
void dismissLogin(const std::shared_ptr<platform::ui::ViewController>& shown) {
    // When the login is the window's root, nothing presented it, so it is taken out of the window
    // instead of dismissed.
    if (const auto window = platform::ui::Application::shared().keyWindow();
        window && window->rootViewController() == shown) {
        window->setRootViewController(nullptr);
        return;
    }
    const auto coordinator = shown->transitionCoordinator();
    // Holds the screen weakly and hops to the main queue, so the dismissal runs after the
    // transition's own callback has returned, and not at all if the screen is gone by then.
    const auto dismissLater = [weak = std::weak_ptr(shown)](const platform::ui::TransitionCoordinatorContext&) {
        platform::dispatch::DispatchQueue::main()->async([weak] {
            if (auto screen = weak.lock()) screen->dismiss(true);
        });
    };
    // If animateAlongside answers false, dismissLater was not taken on, so control falls through
    // to dismiss at once.
    if (shown->isBeingPresented() && coordinator && coordinator->animateAlongside({}, dismissLater)) return;
    shown->dismiss(true);
}

// Ends the screen: every caller that waited for it goes on.
void signedIn(const std::shared_ptr<QVUserAccount>& account, const std::weak_ptr<platform::ui::ViewController>& screen) {
    // The account is kept and made current before any completion runs, so completions find the
    // user in place.
    QVAccountStore::save(*account);
    QVUserAccountManager::shared().setCurrentUser(account);
    std::vector<std::function<void()>> waiting;
    {
        auto& state = loginState();
        std::lock_guard lock(state.mutex);
        state.showing = false;
        // Swapped out under the lock, together with clearing the flag: a caller is either in this
        // batch or sees showing as false and starts over.
        waiting.swap(state.waiting);
    }
    if (auto shown = screen.lock()) dismissLogin(shown);
    for (auto& completion : waiting) completion();
}

void presentLogin() {
    const auto window = platform::ui::Application::shared().keyWindow();
    const auto presenter = topmostController(window);
    // The callback needs the controller, which is built only after the model that holds the
    // callback; this shared slot is filled in between. It is weak because a strong pointer would
    // close a cycle from controller through model and callback back to the controller.
    auto screen = std::make_shared<std::weak_ptr<platform::ui::ViewController>>();
    std::string serverURL;
    {
        std::lock_guard lock(loginState().mutex);
        serverURL = loginState().serverURL;
    }
    auto model = std::make_shared<QVLoginModel>(
        QVRestAPI::shared(), serverURL,
        [screen](std::shared_ptr<QVUserAccount> account) { signedIn(account, *screen); });
    auto controller = std::make_shared<platform::declarative::HostingController>(
        platform::declarative::component<QVLoginView>(std::move(model)));
    *screen = controller;
    if (!presenter) {
        window->setRootViewController(controller);
        return;
    }
    presenter->present(controller, true);
    // Checks that the presentation took effect; otherwise showing would stay true and later
    // callers would wait for a screen that isn't there.
    if (presenter->presentedViewController() != controller) {
        throw std::logic_error("The login screen could not be presented");
    }
}

}  // namespace

void QVSDKAuthHelper::setLoginServerURL(std::string url) {
    std::lock_guard lock(loginState().mutex);
    loginState().serverURL = std::move(url);
}

void QVSDKAuthHelper::loginIfRequired(std::function<void()> completion) {
    auto& accounts = QVUserAccountManager::shared();
    if (!accounts.currentUser()) {
        if (auto kept = QVAccountStore::load()) accounts.setCurrentUser(std::move(kept));
    }
    if (accounts.currentUser()) {
        // Queued even though the user is already there, so the completion doesn't run inside this
        // call.
        platform::dispatch::DispatchQueue::main()->async(std::move(completion));
        return;
    }
    auto& state = loginState();
    {
        std::lock_guard lock(state.mutex);
        state.waiting.push_back(std::move(completion));
        // The screen already up will run this completion too: with three calls in a row, the first
        // presents and all three wait in the queue.
        if (state.showing) return;
        state.showing = true;
    }
    try {
        presentLogin();
    } catch (...) {
        std::lock_guard lock(state.mutex);
        state.showing = false;
        state.waiting.clear();
        throw;
    }
}

void QVSDKAuthHelper::registerBlockForCurrentUserChangeNotifications(std::function<void()> handler) {
    auto& center = platform::foundation::NotificationCenter::defaultCenter();
    auto observer = [handler = std::move(handler)](const platform::foundation::Notification&) { handler(); };
    center.addObserver(QVUserAccountManager::kCurrentUserDidChangeNotification, observer);
    center.addObserver(kQVNotificationUserDidSwitch, std::move(observer));
}

void QVSDKAuthHelper::logout() {
    // Removed before the logout, so a change handler that calls loginIfRequired can't load the
    // account back.
    QVAccountStore::remove();
    auto& accounts = QVUserAccountManager::shared();
    accounts.logout(accounts.currentUser());
}

}  // namespace outside::quorvanesdk
