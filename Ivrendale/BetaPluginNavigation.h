// A plugin's provider of representations: shows a destination as a requested kind of view or view
// controller instead of a full screen.
//
// Thread safety: main thread only.
#pragma once

#include "Ivrendale/Export.h"
#include "Ivrendale/Representation.h"
#include "Ivrendale/RepresentationType.h"
#include "Tessaline/Destination.h"

#include <memory>

namespace ivrendale {

class IVRENDALE_EXPORT BetaPluginNavigation {
public:
    virtual ~BetaPluginNavigation() = default;

    virtual bool canHandle(const tessaline::Destination& destination, const RepresentationType& representationType) = 0;
    // The representation of `destination` of the requested kind; nothing when there is none.
    virtual std::shared_ptr<Representation> getRepresentation(const tessaline::Destination& destination,
                                                              const RepresentationType& representationType) = 0;
};

}  // namespace ivrendale
