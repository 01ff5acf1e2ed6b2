/*
 * Passes a boot on to the bootstrapper given to setProxy, and also fails it at once when none was
 * ever set.
 */
#include "Gallowin/Domain/Runtime/RuntimeBooter.h"

#include <utility>

namespace gallowin {

void RuntimeBooter::setProxy(std::weak_ptr<corvessa::RuntimeBootstrapper> proxy) {
    std::lock_guard lock(mutex_);
    proxy_ = std::move(proxy);
}

void RuntimeBooter::boot(std::function<void(platform::foundation::ErrorPtr)> completion) {
    std::shared_ptr<corvessa::RuntimeBootstrapper> proxy;
    {
        // Released before the boot runs, so a completion may call setProxy without deadlock.
        std::lock_guard lock(mutex_);
        proxy = proxy_.lock();
    }
    if (proxy) {
        proxy->boot(std::move(completion));
    } else {
        completion(platform::foundation::makeError(platform::foundation::GenericError("The runtime is gone.")));
    }
}

}  // namespace gallowin
