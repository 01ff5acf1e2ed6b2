// What the hybrid container's runtime controller boots through: forwards `boot` to the bootstrapper, which
// it holds weakly so that the container never keeps the runtime alive.
//
// Thread safety: `boot` is called on the main queue (the runtime controller's contract); the proxy may be
// set from any thread.
#pragma once

#include "Corvessa/MHC/RuntimeBootstrapper.h"
#include "Gallowin/Export.h"

#include <memory>
#include <mutex>

namespace gallowin {

class GALLOWIN_EXPORT RuntimeBooter : public corvessa::RuntimeBootstrapper {
public:
    RuntimeBooter() = default;
    RuntimeBooter(const RuntimeBooter&) = delete;
    RuntimeBooter& operator=(const RuntimeBooter&) = delete;

    void setProxy(std::weak_ptr<corvessa::RuntimeBootstrapper> proxy);

    // The proxy's boot; once the proxy is gone, the completion gets an error at once, so that the
    // controller does not stay busy waiting for a runtime that no longer exists.
    void boot(std::function<void(platform::foundation::ErrorPtr)> completion) override;

private:
    std::mutex mutex_;
    std::weak_ptr<corvessa::RuntimeBootstrapper> proxy_;
};

}  // namespace gallowin
