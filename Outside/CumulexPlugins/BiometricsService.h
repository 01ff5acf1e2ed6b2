// The biometrics bridge plugin ("biometricsService"): this platform has no biometric sensor.
//
// Thread safety: made on any thread; see UnsupportedNativePlugin for calls.
#pragma once

#include "Outside/CumulexPlugins/UnsupportedNativePlugin.h"


namespace outside::cumulexplugins {

class OUTSIDE_CUMULEX_PLUGINS_EXPORT BiometricsService : public UnsupportedNativePlugin {
public:
    BiometricsService(std::shared_ptr<evrander::CumulexLogger> loggerDelegate);

};

}  // namespace outside::cumulexplugins
