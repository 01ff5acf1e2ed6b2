#include "Platform/Foundation/Date.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace platform::foundation {

namespace {

// How many steps of a double a date may lie from a whole millisecond and still be it: the double nearest
// N / 1000 s lies within half a step of it, and a sum or a conversion on the way (a reference-date offset, a
// read zone) adds a step or so more.
constexpr double kSteps = 4;

}  // namespace

// A date within a microsecond of a whole millisecond, or within a few steps of the double where its steps
// are coarser (far from 1970), is that millisecond; any other rounds down. The product and its round-off
// (fma) give the milliseconds exactly, so that no rounding of the product moves a date across a millisecond.
std::int64_t Date::integerMillisecondsSince1970() const {
    const double product = seconds_ * 1000.0;
    const double roundOff = std::fma(seconds_, 1000.0, -product);
    const double nearest = std::nearbyint(product);
    const double magnitude = std::abs(seconds_);
    const double step = std::nextafter(magnitude, std::numeric_limits<double>::infinity()) - magnitude;
    const double tolerance = std::max(1e-3, kSteps * step * 1000.0);
    if (std::abs((product - nearest) + roundOff) <= tolerance) return std::llround(nearest);
    // Here no whole number lies between the product and the exact milliseconds (the product would be it).
    return std::llround(std::floor(product));
}

}  // namespace platform::foundation
