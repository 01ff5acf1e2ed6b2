// One row of the settings screen's version list: a component's name and its version.
//
// Thread safety: a value.
#pragma once

#include <string>

namespace wendrith {

struct SettingsVersionInfo {
    std::string name;
    std::string version;

    // The row's identity: the name, ".", then the version; equal entries share it.
    std::string id() const { return name + "." + version; }

    bool operator==(const SettingsVersionInfo&) const = default;
};

}  // namespace wendrith
