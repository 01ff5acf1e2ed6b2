// A plugin that also offers representations of destinations.
//
// Thread safety: as Plugin.
#pragma once

#include "Ivrendale/BetaPluginNavigation.h"
#include "Ivrendale/Export.h"
#include "Tessaline/Plugin.h"

#include <memory>

namespace ivrendale {

class IVRENDALE_EXPORT BetaPlugin : public virtual tessaline::Plugin {
public:
    virtual std::shared_ptr<BetaPluginNavigation> betaNavigation() const = 0;
};

}  // namespace ivrendale
