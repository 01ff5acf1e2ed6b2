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
#include "Platform/UI/Window.h"

#include <mutex>
#include <stdexcept>

namespace outside::quorvanesdk {

namespace {

struct LoginSettings {
    std::mutex mutex;
    std::string serverURL;
};

LoginSettings& loginSettings() {
    static auto* shared = new LoginSettings();
    return *shared;
}

std::string loginServerURL() {
    std::lock_guard lock(loginSettings().mutex);
    return loginSettings().serverURL;
}

std::shared_ptr<platform::ui::ViewController> topmostController() {
    const auto window = platform::ui::Application::shared().keyWindow();
    auto top = window ? window->rootViewController() : nullptr;
    if (!top) throw std::logic_error("There is no window to show the login screen on");
    while (auto presented = top->presentedViewController()) top = presented;
    return top;
}

void presentLogin(std::function<void()> completion) {
    const auto presenter = topmostController();
    auto screen = std::make_shared<std::weak_ptr<platform::ui::ViewController>>();
    auto model = std::make_shared<QVLoginModel>(
        QVRestAPI::shared(), loginServerURL(),
        [screen, completion = std::move(completion)](std::shared_ptr<QVUserAccount> account) {
            QVAccountStore::save(*account);
            QVUserAccountManager::shared().setCurrentUser(std::move(account));
            if (auto shown = screen->lock()) shown->dismiss(true);
            completion();
        });
    auto controller = std::make_shared<platform::declarative::HostingController>(
        platform::declarative::component<QVLoginView>(std::move(model)));
    *screen = controller;
    presenter->present(controller, true);
}

}  // namespace

void QVSDKAuthHelper::setLoginServerURL(std::string url) {
    std::lock_guard lock(loginSettings().mutex);
    loginSettings().serverURL = std::move(url);
}

void QVSDKAuthHelper::loginIfRequired(std::function<void()> completion) {
    auto& accounts = QVUserAccountManager::shared();
    if (!accounts.currentUser()) {
        if (auto kept = QVAccountStore::load()) accounts.setCurrentUser(std::move(kept));
    }
    if (accounts.currentUser()) {
        platform::dispatch::DispatchQueue::main()->async(std::move(completion));
        return;
    }
    presentLogin(std::move(completion));
}

void QVSDKAuthHelper::registerBlockForCurrentUserChangeNotifications(std::function<void()> handler) {
    auto& center = platform::foundation::NotificationCenter::defaultCenter();
    auto observer = [handler = std::move(handler)](const platform::foundation::Notification&) { handler(); };
    center.addObserver(QVUserAccountManager::kCurrentUserDidChangeNotification, observer);
    center.addObserver(kQVNotificationUserDidSwitch, std::move(observer));
}

void QVSDKAuthHelper::logout() {
    QVAccountStore::remove();
    auto& accounts = QVUserAccountManager::shared();
    accounts.logout(accounts.currentUser());
}

}  // namespace outside::quorvanesdk
