// What the boot manager needs of the local HTTPS static-resource server: start it on a fresh port, stop
// it, tell whether it runs and on which port, and the two things the web container configures its web
// view with (the user-agent token the server admits and the certificate the view trusts for "localhost").
//
// LocalStaticResourceServer implements it over the static-resource server; the boot manager makes one
// through its parts (BootstrapManagerParts), already given its static-resource provider, and never starts
// it itself except for a page that wants the proxy (and again at resume). Tests substitute a double.
//
// Thread safety: every member may be called from any thread.
#pragma once

#include "Corvessa/Export.h"

#include <string>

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
    // The token the web view appends to its user agent; requests without it are refused. Fixed for the
    // server's life, across restarts.
    virtual std::string permissionUserAgentValue() const = 0;
    // The server's certificate (PEM), the only one the web view trusts for "localhost".
    virtual std::string certificatePEM() const = 0;
};

}  // namespace corvessa
