// A plugin instance with the static name of its type, which an instance cannot tell by itself: how the
// application object keeps its plugins and finds one by name.
//
// Thread safety: a value; the plugin is used on the main thread.
#pragma once

#include "Tessaline/Plugin.h"

#include <memory>
#include <string>
#include <utility>

namespace wendrith {

struct NamedPlugin {
    std::string name;
    std::shared_ptr<tessaline::Plugin> plugin;

    // The instance `plugin` under its class's name.
    template <tessaline::PluginClass P>
    static NamedPlugin of(std::shared_ptr<P> plugin) {
        return NamedPlugin{P::name(), std::move(plugin)};
    }
};

}  // namespace wendrith
