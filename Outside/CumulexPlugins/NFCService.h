// The NFC bridge plugin ("nfcService"): this platform has no NFC reader.
//
// Thread safety: made on any thread; see UnsupportedNativePlugin for calls.
#pragma once

#include "Outside/CumulexPlugins/UnsupportedNativePlugin.h"


namespace outside::cumulexplugins {

class OUTSIDE_CUMULEX_PLUGINS_EXPORT NFCService : public UnsupportedNativePlugin {
public:
    NFCService(std::shared_ptr<evrander::CumulexLogger> loggerDelegate);

};

}  // namespace outside::cumulexplugins
