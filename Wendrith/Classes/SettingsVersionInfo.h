// One row of the settings screen's version list: a component's name and its version.
//
// Thread safety: a value.
#pragma once

#include <string>

namespace wendrith {

struct SettingsVersionInfo {
    std::string name;
    std::string version;

    bool operator==(const SettingsVersionInfo&) const = default;
};

}  // namespace wendrith
