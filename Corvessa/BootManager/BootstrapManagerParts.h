// The component a boot manager makes that tests may substitute: the local static-resource server. An
// unset factory means the running system's component (`completed`); a test sets it to use a double
// (one that fails to start, or hands out known ports).
//
// Thread safety: the factory is called on the thread that makes the manager.
#pragma once

#include "Corvessa/Binary/BinaryDataManager.h"
#include "Corvessa/BootManager/LocalResourceServer.h"
#include "Corvessa/Export.h"
#include "Platform/Foundation/URL.h"

#include <functional>
#include <memory>

namespace corvessa {

struct CORVESSA_EXPORT BootstrapManagerParts {
    // Given the server base URL and the binary data manager that serves the static resources; not
    // started. May throw platform::foundation::Error.
    std::function<std::shared_ptr<LocalResourceServer>(const platform::foundation::URL& baseURL,
                                                       std::shared_ptr<BinaryDataManager> binaryDataManager)>
        makeLocalServer;

    // These parts with an unset factory replaced by the running system's: a LocalStaticResourceServer.
    BootstrapManagerParts completed() &&;
};

}  // namespace corvessa
