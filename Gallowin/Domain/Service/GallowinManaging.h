// The runtime service manager as the host and the runtime plugin see it: the worker-side services, plus
// the bootstrapper that boots the runtime and reaches its web view.
//
// Thread safety: as the implementation states.
#pragma once

#include "Gallowin/Domain/Service/GallowinRequesting.h"
#include "Gallowin/Export.h"

#include <memory>

namespace gallowin {

class VSDKBootstrapper;

class GALLOWIN_EXPORT GallowinManaging : public GallowinRequesting {
public:
    // Never null on a manager that exists.
    virtual std::shared_ptr<VSDKBootstrapper> bootstrapper() const = 0;
};

}  // namespace gallowin
