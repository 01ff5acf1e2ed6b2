// A unit of native features that the app shell loads at start, and the roles it may offer: a router,
// a navigation (screens) and lists of runtime features. A role left out is empty by default.
//
// Every concrete plugin type also offers `static std::string name()` and a constructor taking
// `std::shared_ptr<PlatformAPI>` that may throw (PluginError or its own error) instead of yielding a
// plugin; see the PluginClass concept and PluginType, through which the app shell creates plugins.
//
// Thread safety: plugins are created and asked for their roles on the main thread.
#pragma once

#include "Tessaline/Export.h"
#include "Tessaline/PluginNavigation.h"
#include "Tessaline/PluginRouter.h"
#include "Tessaline/PluginVelmora.h"

#include <concepts>
#include <memory>
#include <string>

namespace tessaline {

class PlatformAPI;

class TESSALINE_EXPORT Plugin {
public:
    Plugin() = default;
    virtual ~Plugin() = default;

    Plugin(const Plugin&) = delete;
    Plugin& operator=(const Plugin&) = delete;

    virtual std::shared_ptr<PluginRouter> router() const { return nullptr; }
    virtual std::shared_ptr<PluginNavigation> navigation() const { return nullptr; }
    virtual std::shared_ptr<PluginVelmora> velmora() const { return nullptr; }
};

// A concrete plugin type: names itself and is constructed from a platform API.
template <class T>
concept PluginClass =
    std::derived_from<T, Plugin> && std::constructible_from<T, std::shared_ptr<PlatformAPI>> && requires {
    { T::name() } -> std::convertible_to<std::string>;
};

}  // namespace tessaline
