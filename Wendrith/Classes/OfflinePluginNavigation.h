// The plugin navigation through which the shell navigator holds the plugin navigator (weakly); it adds
// nothing to a plugin navigation.
//
// Thread safety: main thread.
#pragma once

#include "Tessaline/PluginNavigation.h"
#include "Wendrith/Export.h"

namespace wendrith {

class WENDRITH_EXPORT OfflinePluginNavigation : public tessaline::PluginNavigation {};

}  // namespace wendrith
