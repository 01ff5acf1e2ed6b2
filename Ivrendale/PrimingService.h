// The registry side of primers: primers register themselves when made and unregister when going away.
// The registry keeps a reference to each registered primer until it is unregistered.
//
// Thread safety: implementations accept calls from any thread.
#pragma once

#include "Ivrendale/Export.h"
#include "Ivrendale/Primeable.h"

#include <memory>

namespace ivrendale {

class IVRENDALE_EXPORT PrimingService {
public:
    virtual ~PrimingService() = default;

    virtual void registerPrimer(std::shared_ptr<Primeable> primer) = 0;
    // Removes that very primer object; a primer never registered leaves the registry unchanged.
    virtual void unregisterPrimer(const std::shared_ptr<Primeable>& primer) = 0;
};

}  // namespace ivrendale
