/*
 * Picks a fixed text for each error kind; the switch has no default label, so a kind_ value
 * outside the enumerators falls through to the general text after it.
 */
#include "Hestrand/Classes/DataServices/CompactLayoutDataServiceError.h"

namespace hestrand {

std::string CompactLayoutDataServiceError::description() const {
    switch (kind_) {
        case Kind::decoding: return "The operation couldn't be completed. (CompactLayoutDataServiceError.decoding)";
        case Kind::encoding: return "The operation couldn't be completed. (CompactLayoutDataServiceError.encoding)";
        case Kind::network: return "The operation couldn't be completed. (CompactLayoutDataServiceError.network)";
    }
    return "The operation couldn't be completed. (CompactLayoutDataServiceError)";
}

}  // namespace hestrand
