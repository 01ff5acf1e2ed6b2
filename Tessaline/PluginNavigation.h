// A plugin's screen provider: says which destinations it shows and makes their screens.
//
// Thread safety: called on the main thread.
#pragma once

#include "Tessaline/Destination.h"
#include "Tessaline/DestinationController.h"
#include "Tessaline/Export.h"

#include <optional>
#include <string>
#include <vector>

namespace tessaline {

class TESSALINE_EXPORT PluginNavigation {
public:
    virtual ~PluginNavigation() = default;

    // Whether this plugin shows `destination`.
    virtual bool canHandle(const Destination& destination) = 0;
    // The screen for `destination`; nothing when the plugin cannot build one.
    virtual std::optional<DestinationController> destinationController(const Destination& destination) = 0;
    // Object API names this plugin's screens are limited to; by default none.
    virtual std::vector<std::string> objectTypeAllowlist() { return {}; }
};

}  // namespace tessaline
