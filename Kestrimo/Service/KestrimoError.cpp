/*
 * Gives each error kind its name as text and recovers a KestrimoError from a general error
 * pointer.
 */
#include "Kestrimo/Service/KestrimoError.h"

namespace kestrimo {

std::string KestrimoError::description() const {
    switch (kind_) {
        case Kind::fetchUEMFailure: return "fetchUEMFailure";
        case Kind::decodeUEMFailure: return "decodeUEMFailure";
        case Kind::noData: return "noData";
        case Kind::noUEMFound: return "noUEMFound";
        case Kind::noNetwork: return "noNetwork";
        case Kind::noLogger: return "noLogger";
        case Kind::noCMSChannelFound: return "noCMSChannelFound";
        case Kind::noCMSChannelContent: return "noCMSChannelContent";
        case Kind::noCMSChannelContentKey: return "noCMSChannelContentKey";
        case Kind::noCMSChannelMobileRenditionData: return "noCMSChannelMobileRenditionData";
        case Kind::unsupportedDataSource: return "unsupportedDataSource";
    }
    // Reached only by a value outside the enumerators, since each of them returns above.
    return "unknown";
}

// An empty pointer gives null. The result points into the object `error` owns, so it must not
// outlive it.
const KestrimoError* asKestrimoError(const platform::foundation::ErrorPtr& error) {
    return dynamic_cast<const KestrimoError*>(error.get());
}

}  // namespace kestrimo
