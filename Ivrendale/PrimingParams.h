// What a primer is asked to prime. The one kind defined here is RecordParams; a primer given any other
// kind does no work and reports success.
//
// Thread safety: implementations are immutable.
#pragma once

#include "Ivrendale/Export.h"

namespace ivrendale {

class IVRENDALE_EXPORT PrimingParams {
public:
    virtual ~PrimingParams() = default;
};

}  // namespace ivrendale
