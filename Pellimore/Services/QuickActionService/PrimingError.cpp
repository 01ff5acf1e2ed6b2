/*
 * Gives the error one fixed text, whatever its kind.
 */
#include "Pellimore/Services/QuickActionService/PrimingError.h"

namespace pellimore {

std::string PrimingError::description() const { return "Failed to obtain quick actions"; }

}  // namespace pellimore
