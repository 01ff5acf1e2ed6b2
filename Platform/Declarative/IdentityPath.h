// Where an element stands in a host's tree: its parent's path plus one segment. The segment is the explicit id
// ("#" and the id's text) or else the index among its siblings; a component's segment adds its type name
// ("2:RVLCard", "#node-7:UVMMap"). State, lifecycle events and driver handles follow identities.
//
// Thread safety: values; any thread.
#pragma once

#include "Platform/Declarative/Export.h"

#include <compare>
#include <string>
#include <vector>

namespace platform::declarative {

struct PLATFORM_DECLARATIVE_EXPORT IdentityPath {
    std::vector<std::string> segments;

    // The segments joined by "/".
    std::string toString() const;
    // The path without its last segment; REQUIRES: not empty.
    IdentityPath parent() const;
    auto operator<=>(const IdentityPath&) const = default;
};

}  // namespace platform::declarative
