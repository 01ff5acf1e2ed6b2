/*
 * Decides whether a point lies in a circular region by comparing its haversine distance from the
 * centre, in metres, with the radius.
 */
#include "Platform/Location/Region.h"

#include <cmath>

namespace platform::location {

namespace {

constexpr double kEarthRadius = 6371008.8;  // metres, mean radius
constexpr double kPi = 3.14159265358979323846;

double radians(double degrees) { return degrees * kPi / 180.0; }

// Haversine distance in metres.
double distance(double lat1, double lon1, double lat2, double lon2) {
    const double dLat = radians(lat2 - lat1);
    const double dLon = radians(lon2 - lon1);
    const double a = std::sin(dLat / 2) * std::sin(dLat / 2) +
                     std::cos(radians(lat1)) * std::cos(radians(lat2)) * std::sin(dLon / 2) * std::sin(dLon / 2);
    return 2 * kEarthRadius * std::atan2(std::sqrt(a), std::sqrt(1 - a));
}

}  // namespace

bool Region::contains(double pointLatitude, double pointLongitude) const {
    if (!isCircular()) return false;
    // A point exactly on the edge counts as inside; a NaN coordinate makes the comparison false,
    // so it lies in no region.
    return distance(latitude, longitude, pointLatitude, pointLongitude) <= radius;
}

}  // namespace platform::location
