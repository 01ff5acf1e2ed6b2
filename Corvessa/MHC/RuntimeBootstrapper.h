// What boots the runtime behind a hybrid container: the container's runtime controller calls `boot` and
// the runtime's boot code implements it.
//
// Thread safety: `boot` is called on the main queue; the completion may be called from any thread, at
// most once, and is not called at all when readiness is reported by the page itself.
#pragma once

#include "Platform/Foundation/Error.h"

#include <functional>

namespace corvessa {

class RuntimeBootstrapper {
public:
    virtual ~RuntimeBootstrapper() = default;

    // Boots the runtime; the completion receives the error of a failed boot, or nothing.
    virtual void boot(std::function<void(platform::foundation::ErrorPtr)> completion) = 0;
};

}  // namespace corvessa
