// What the boot manager needs of the local HTTPS static-resource server: start it on a fresh port, stop
// it, and tell whether it runs and on which port.
//
// The static-resource server implements it; the boot manager makes one through its parts
// (BootstrapManagerParts), already given its static-resource provider, and never starts it itself
// except for a page that wants the proxy (and again at resume).
//
// Thread safety: every member may be called from any thread.
#pragma once

#include "Corvessa/Export.h"

namespace corvessa {

class CORVESSA_EXPORT LocalResourceServer {
public:
    virtual ~LocalResourceServer() = default;

    // Stops a running server and starts a new one on loopback; returns its port. Throws
    // platform::foundation::Error when it cannot start; the server is then not running.
    virtual int start() = 0;
    // Stops the server at once; nothing when it is not running.
    virtual void stop() = 0;
    virtual bool isRunning() const = 0;
    // The port the running server listens on.
    // REQUIRES: isRunning().
    virtual int port() const = 0;
};

}  // namespace corvessa
