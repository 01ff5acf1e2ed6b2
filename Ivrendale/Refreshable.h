// Something that can refresh what it shows.
//
// Thread safety: as the implementation states.
#pragma once

#include "Ivrendale/Export.h"

namespace ivrendale {

class IVRENDALE_EXPORT Refreshable {
public:
    virtual ~Refreshable() = default;

    virtual void refresh() = 0;
};

}  // namespace ivrendale
