// Learns that the runtime's web view has finished loading and is idle. The runtime plugin's view
// controller implements it and sets itself as the host app's idle provider (held weakly).
//
// Thread safety: called on the thread that reports idleness; implementations say where they move it.
#pragma once

#include "Gallowin/Export.h"

namespace gallowin {

class GALLOWIN_EXPORT VSDKOnIdleProvider {
public:
    virtual ~VSDKOnIdleProvider() = default;

    virtual void webviewOnIdle(double timestamp) = 0;
};

}  // namespace gallowin
