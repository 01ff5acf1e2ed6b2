// A plugin that coordinates priming and exposes the primers it knows.
//
// Thread safety: as Plugin.
#pragma once

#include "Ivrendale/Export.h"
#include "Ivrendale/PrimerProvider.h"
#include "Tessaline/Plugin.h"

#include <memory>

namespace ivrendale {

class IVRENDALE_EXPORT PrimingCoordinatingPlugin : public virtual tessaline::Plugin {
public:
    virtual std::shared_ptr<PrimerProvider> primerProvider() const = 0;
};

}  // namespace ivrendale
