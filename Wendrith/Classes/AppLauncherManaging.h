// The host's application launcher, and where a destination that no plugin shows ends: the shell
// navigator hands it over and does nothing further with it.
//
// Thread safety: called on the main thread.
#pragma once

#include "Wendrith/Export.h"

namespace tessaline {
class Destination;
}

namespace wendrith {

class WENDRITH_EXPORT AppLauncherManaging {
public:
    virtual ~AppLauncherManaging() = default;

    virtual void showAppLauncher() = 0;
    virtual void go(const tessaline::Destination& to) = 0;
};

}  // namespace wendrith
