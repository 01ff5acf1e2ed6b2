// The methods each plugin of a bridge bound, collected before the bridge installs them. Shared by the
// script context bridge and the web view bridge.
//
// Thread safety: bindPlugins() calls each plugin's bind() on the calling thread.
#pragma once

#include "Outside/Cumulex/BridgeArgument.h"
#include "Outside/Cumulex/Plugin.h"

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace outside::cumulex {

struct PluginMethods {
    std::string pluginNamespace;
    // In the order the plugin bound them.
    std::vector<std::pair<std::string, BoundFunction>> methods;
};

// Binds every plugin, in order. Throws CumulexError when two plugins share a namespace
// (duplicateNamespace) or a plugin binds a method name twice (duplicateMethod).
std::vector<PluginMethods> bindPlugins(const std::vector<std::shared_ptr<Plugin>>& plugins);

}  // namespace outside::cumulex
