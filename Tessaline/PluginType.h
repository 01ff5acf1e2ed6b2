// A plugin type as the app shell holds it in its list: the plugin's name and the way to create one from
// a platform API without an instance at hand.
//
// `make` returns the new plugin or throws the error that kept it from being created.
//
// Thread safety: an immutable value; `make` runs on the caller's thread.
#pragma once

#include "Tessaline/Export.h"
#include "Tessaline/Plugin.h"

#include <functional>
#include <memory>
#include <string>
#include <utility>

namespace tessaline {

class TESSALINE_EXPORT PluginType {
public:
    using Factory = std::function<std::shared_ptr<Plugin>(std::shared_ptr<PlatformAPI>)>;

    PluginType(std::string name, Factory make) : name_(std::move(name)), make_(std::move(make)) {}

    // The type of plugin class `P`: its name and its constructor.
    template <PluginClass P>
    static PluginType of() {
        return PluginType(P::name(), [](std::shared_ptr<PlatformAPI> platformAPI) -> std::shared_ptr<Plugin> {
            return std::make_shared<P>(std::move(platformAPI));
        });
    }

    const std::string& name() const { return name_; }

    // Creates a plugin. Throws when the plugin cannot be created over `platformAPI`.
    std::shared_ptr<Plugin> make(std::shared_ptr<PlatformAPI> platformAPI) const {
        return make_(std::move(platformAPI));
    }

private:
    std::string name_;
    Factory make_;
};

}  // namespace tessaline
