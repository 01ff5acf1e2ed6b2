// Reaches the registry services: the host implements it, and so does the shell's own registry, which is
// what the shell hands on (flag queries, branding, the developer console).
//
// Thread safety: called on the main thread.
#pragma once

#include "Wendrith/Export.h"

#include <memory>

namespace tessaline {
class ServiceProvider;
}

namespace wendrith {

class WENDRITH_EXPORT ServicesManaging {
public:
    virtual ~ServicesManaging() = default;

    virtual std::shared_ptr<tessaline::ServiceProvider> getServiceProvider() = 0;
};

}  // namespace wendrith
