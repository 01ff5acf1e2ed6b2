// A data service whose recorded or live calls can move to a successor.
//
// Thread safety: as the implementing service.
#pragma once

#include "Dastrel/Export.h"
#include "Dastrel/Sources/Core/DataServiceState.h"

namespace dastrel {

class DASTREL_EXPORT DataServiceStateProviding {
public:
    virtual ~DataServiceStateProviding() = default;

    // Moves the calls out of the service; it keeps nothing of what it returns.
    virtual DataServiceState takeState() = 0;
};

}  // namespace dastrel
