// One tab of the shell's tab bar: its title, its image (none shows the tab without one) and what it
// shows.
//
// Thread safety: a value.
#pragma once

#include "Platform/UI/Image.h"
#include "Tessaline/Destination.h"

#include <optional>
#include <string>

namespace wendrith {

struct TabConfig {
    std::string label;
    std::optional<platform::ui::Image> icon;
    tessaline::AnyDestination destination;
};

}  // namespace wendrith
