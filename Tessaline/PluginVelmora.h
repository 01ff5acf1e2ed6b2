// A plugin's lists of runtime features and navigation events, for plugins outside this system.
//
// Thread safety: as the implementation states.
#pragma once

#include "Tessaline/Export.h"

#include <string>
#include <vector>

namespace tessaline {

class TESSALINE_EXPORT PluginVelmora {
public:
    virtual ~PluginVelmora() = default;

    virtual std::vector<std::string> features() const = 0;
    virtual std::vector<std::string> navigationEvents() const = 0;
};

}  // namespace tessaline
