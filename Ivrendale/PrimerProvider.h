// Hands out the primers currently registered, in registration order.
//
// Thread safety: implementations accept calls from any thread.
#pragma once

#include "Ivrendale/Export.h"
#include "Ivrendale/Primeable.h"

#include <memory>
#include <vector>

namespace ivrendale {

class IVRENDALE_EXPORT PrimerProvider {
public:
    virtual ~PrimerProvider() = default;

    virtual std::vector<std::shared_ptr<Primeable>> getPrimers() = 0;
};

}  // namespace ivrendale
