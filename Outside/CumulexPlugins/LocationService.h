// The location bridge plugin ("locationService"): position requests are not offered to web content here.
//
// Thread safety: made on any thread; see UnsupportedNativePlugin for calls.
#pragma once

#include "Outside/CumulexPlugins/UnsupportedNativePlugin.h"
#include "Outside/CumulexPlugins/LocationServiceCore.h"

namespace outside::cumulexplugins {

class OUTSIDE_CUMULEX_PLUGINS_EXPORT LocationService : public UnsupportedNativePlugin {
public:
    LocationService(std::shared_ptr<evrander::CumulexLogger> loggerDelegate,
                    std::shared_ptr<LocationServiceCore> locationServiceCore);

    const std::shared_ptr<LocationServiceCore> locationServiceCore;
};

}  // namespace outside::cumulexplugins
