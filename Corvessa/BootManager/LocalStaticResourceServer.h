// The boot manager's local server in the running system: a static-resource server on any free loopback
// port whose resources come from the binary data manager (BinaryDataManager::staticResourceAt: the
// binary cache, the record data service's binary store, else a download that is cached).
//
// A request target is resolved against the origin of the platform's base URL (scheme, host, port), so
// "/resource/<stamp>/<name>" stands for the same URL, and the same binary cache entry, as the worker's
// cache-aware network adapter uses, whatever path the base URL has (a trailing "/" included).
//
// Thread safety: every member may be called from any thread (see StaticResourceServer). The server holds
// the binary data manager, never the boot manager.
#pragma once

#include "Corvessa/Binary/BinaryDataManager.h"
#include "Corvessa/BootManager/LocalResourceServer.h"
#include "Corvessa/Export.h"
#include "Corvessa/Local/StaticResourceServer.h"
#include "Platform/Foundation/URL.h"

#include <memory>

namespace corvessa {

class CORVESSA_EXPORT LocalStaticResourceServer final : public LocalResourceServer {
public:
    // Not started; `baseURL` gives the origin. Throws StaticResourceServerError (sslCredentialsUnavailable) when no TLS identity can
    // be made.
    LocalStaticResourceServer(const platform::foundation::URL& baseURL, std::shared_ptr<BinaryDataManager> binaryDataManager);
    LocalStaticResourceServer(const LocalStaticResourceServer&) = delete;
    LocalStaticResourceServer& operator=(const LocalStaticResourceServer&) = delete;

    int start() override;
    void stop() override;
    bool isRunning() const override;
    int port() const override;
    std::string permissionUserAgentValue() const override;
    std::string certificatePEM() const override;

private:
    StaticResourceServer server_;
};

}  // namespace corvessa
