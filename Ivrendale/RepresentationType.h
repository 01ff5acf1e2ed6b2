// Marks a requested kind of representation of a destination.
//
// Thread safety: implementations are immutable.
#pragma once

#include "Ivrendale/Export.h"

namespace ivrendale {

class IVRENDALE_EXPORT RepresentationType {
public:
    virtual ~RepresentationType() = default;
};

}  // namespace ivrendale
