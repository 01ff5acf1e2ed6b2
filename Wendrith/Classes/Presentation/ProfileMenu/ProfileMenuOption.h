// One row of the profile menu: the text shown, its icon and what a tap on the row does. A value, copied
// into the table that shows it.
//
// Thread safety: a value; the action runs on the main thread.
#pragma once

#include "Platform/UI/Image.h"

#include <functional>
#include <string>

namespace wendrith {

struct ProfileMenuOption {
    std::string label;
    platform::ui::Image icon;
    std::function<void()> action;
};

}  // namespace wendrith
