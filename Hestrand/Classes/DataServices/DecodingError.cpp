/*
 * Supplies one constant text that holds nothing of the rejected payload.
 */
#include "Hestrand/Classes/DataServices/DecodingError.h"

namespace hestrand {

std::string DecodingError::description() const {
    return "The data couldn't be read because it isn't in the correct format.";
}

}  // namespace hestrand
