// A summary view controller that may be configured and refreshed, and that takes a new platform API.
//
// Thread safety: main thread only.
#pragma once

#include "Ivrendale/Configurable.h"
#include "Ivrendale/Export.h"
#include "Ivrendale/Refreshable.h"
#include "Ivrendale/ViewControllerRepresentation.h"
#include "Tessaline/PlatformAPI.h"

#include <memory>

namespace ivrendale {

class IVRENDALE_EXPORT SummaryRepresentation : public ViewControllerRepresentation {
public:
    virtual std::shared_ptr<Configurable> configure() const = 0;
    virtual std::shared_ptr<Refreshable> refresher() const = 0;
    virtual void updatePlatformAPI(std::shared_ptr<tessaline::PlatformAPI> platformAPI) = 0;
};

}  // namespace ivrendale
