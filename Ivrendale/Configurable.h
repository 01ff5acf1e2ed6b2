// Something that configures itself and then reports the destination it settled on, if any.
//
// Thread safety: as the implementation states.
#pragma once

#include "Ivrendale/Export.h"
#include "Tessaline/Destination.h"

#include <functional>

namespace ivrendale {

class IVRENDALE_EXPORT Configurable {
public:
    virtual ~Configurable() = default;

    virtual void configure(std::function<void(tessaline::AnyDestination)> completion) = 0;
};

}  // namespace ivrendale
