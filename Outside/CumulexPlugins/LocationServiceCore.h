// The location plugin's core: the location manager it would read positions from.
//
// Thread safety: immutable after creation.
#pragma once

#include "Outside/CumulexPlugins/Export.h"

#include <memory>

namespace platform::location {
class LocationManager;
}

namespace outside::cumulexplugins {

class OUTSIDE_CUMULEX_PLUGINS_EXPORT LocationServiceCore {
public:
    explicit LocationServiceCore(std::shared_ptr<platform::location::LocationManager> locationManager)
        : locationManager(std::move(locationManager)) {}

    const std::shared_ptr<platform::location::LocationManager> locationManager;
};

}  // namespace outside::cumulexplugins
