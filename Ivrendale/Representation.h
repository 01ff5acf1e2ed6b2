// Marks anything a plugin hands out to show a destination (a view or a view controller).
//
// Thread safety: representations belong to the main thread.
#pragma once

#include "Ivrendale/Export.h"

namespace ivrendale {

class IVRENDALE_EXPORT Representation {
public:
    virtual ~Representation() = default;
};

}  // namespace ivrendale
