/*
 * Gives the encoding error the same generic description that TextError uses.
 */
#include "Tarvelle/Sources/Extensions/VSDKEncodingError.h"

#include "Tarvelle/Sources/Extensions/TextError.h"

namespace tarvelle {

std::string VSDKEncodingError::description() const { return TextError::kGenericDescription; }

}  // namespace tarvelle
