/*
 * Hands a page's toast to the toast delegate of the view controller that is active when the
 * request arrives, or logs it as unhandled if the container, controller or delegate is gone.
 */
#include "Corvessa/Container/ToastPlugin.h"

#include "Corvessa/Container/HybridContainer.h"
#include "Corvessa/Container/HybridViewController.h"
#include "Corvessa/Container/UnhandledPageRequest.h"
#include "Corvessa/MHC/ToastModel.h"
#include "Platform/Foundation/JSON.h"

namespace corvessa {

void ToastPlugin::bind(outside::cumulex::Binder& binder) {
    binder.bind("showToast", [container = container_](ToastModel toast) {
        auto locked = container.lock();
        auto viewController = locked ? locked->activeViewController() : nullptr;
        auto delegate = viewController ? viewController->toastDelegate().lock() : nullptr;
        if (!delegate) return logUnhandledPageRequest("showToast");
        delegate->showToast(toast);
    });
}

}  // namespace corvessa
