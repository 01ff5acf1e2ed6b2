// One native-service bridge plugin of the runtime plugin's container, as the host reports it: its plugin
// id and version; its identity is the two joined by a full stop ("GeofencingService.2.2.0").
//
// Thread safety: a value type.
#pragma once

#include "Nolvaren/Export.h"

#include <string>

namespace nolvaren {

struct NOLVAREN_EXPORT CumulexPluginInfo {
    std::string pluginName;
    std::string pluginVersion;

    std::string id() const { return pluginName + "." + pluginVersion; }

    bool operator==(const CumulexPluginInfo&) const = default;
};

}  // namespace nolvaren
