/*
 * Gives the creation error its text, fixed because only one kind exists.
 */
#include "Hestrand/Classes/Services/HestrandError.h"

namespace hestrand {

std::string HestrandError::description() const {
    return "The operation couldn't be completed. (HestrandError.requiredAPI)";
}

}  // namespace hestrand
