// What a path monitor reports: whether the device can reach a network now.
//
// Thread safety: a value type.
#pragma once

#include <cstdint>

namespace platform::net {

enum class PathStatus : std::uint8_t {
    satisfied,    // an interface other than loopback is up and carries a default route
    unsatisfied,  // no such interface
};

struct NetworkPath {
    PathStatus status = PathStatus::unsatisfied;

    bool operator==(const NetworkPath&) const = default;
};

}  // namespace platform::net
