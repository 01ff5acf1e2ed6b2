// A monitored region: a circle around a centre (the kind geofencing uses) or a region of another kind
// that the application may register for other features (an identifier only).
//
// Thread safety: a value type.
#pragma once

#include "Platform/Location/Export.h"

#include <string>
#include <utility>

namespace platform::location {

struct PLATFORM_LOCATION_EXPORT Region {
    enum class Kind { circular, other };

    Kind kind = Kind::circular;
    std::string identifier;
    double latitude = 0;
    double longitude = 0;
    double radius = 0;  // metres
    bool notifyOnEntry = true;
    bool notifyOnExit = true;

    static Region circular(double latitude, double longitude, double radius, std::string identifier) {
        return Region{Kind::circular, std::move(identifier), latitude, longitude, radius, true, true};
    }
    static Region other(std::string identifier) {
        return Region{Kind::other, std::move(identifier), 0, 0, 0, true, true};
    }

    bool isCircular() const { return kind == Kind::circular; }
    // Whether (latitude, longitude) lies inside a circular region (great-circle distance); false for
    // other kinds.
    bool contains(double latitude, double longitude) const;

    bool operator==(const Region&) const = default;
};

}  // namespace platform::location
