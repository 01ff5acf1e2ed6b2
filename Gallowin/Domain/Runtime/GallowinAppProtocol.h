// The runtime's host app as the bootstrapper and the runtime plugin see it: the boot manager's HostApp,
// plus the delegate that answers what the app cannot (the bootstrapper) and the idle provider (the
// runtime plugin's view controller). Both are held weakly.
//
// Thread safety: as the implementation states.
#pragma once

#include "Corvessa/Common/HostApp.h"
#include "Gallowin/Domain/Runtime/GallowinAppDelegate.h"
#include "Gallowin/Domain/Runtime/VSDKOnIdleProvider.h"
#include "Gallowin/Export.h"

#include <memory>

namespace gallowin {

class GALLOWIN_EXPORT GallowinAppProtocol : public corvessa::HostApp {
public:
    virtual std::shared_ptr<GallowinAppDelegate> delegate() const = 0;
    virtual void setDelegate(const std::weak_ptr<GallowinAppDelegate>& delegate) = 0;
    virtual std::shared_ptr<VSDKOnIdleProvider> onIdleProvider() const = 0;
    virtual void setOnIdleProvider(const std::weak_ptr<VSDKOnIdleProvider>& provider) = 0;
};

}  // namespace gallowin
