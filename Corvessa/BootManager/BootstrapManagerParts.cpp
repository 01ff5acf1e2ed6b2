/*
 * Replaces an unset server factory with one that makes a LocalStaticResourceServer and leaves a
 * set one alone; the parts are moved out, so the source object is used up.
 */
#include "Corvessa/BootManager/BootstrapManagerParts.h"

#include "Corvessa/BootManager/LocalStaticResourceServer.h"

#include <utility>

namespace corvessa {

BootstrapManagerParts BootstrapManagerParts::completed() && {
    if (!makeLocalServer) {
        makeLocalServer = [](const platform::foundation::URL& baseURL, std::shared_ptr<BinaryDataManager> binaryDataManager) {
            return std::make_shared<LocalStaticResourceServer>(baseURL, std::move(binaryDataManager));
        };
    }
    return std::move(*this);
}

}  // namespace corvessa
