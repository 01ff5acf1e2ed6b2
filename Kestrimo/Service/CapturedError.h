// Turns the exception being handled into an ErrorPtr that keeps its dynamic type, for the errors the
// layout provider tells apart (KestrimoError, DecodingError, UVMError, EncodingError); any other error
// becomes a GenericError with its description.
//
// REQUIRES: called inside a catch block.
#pragma once

#include "Kestrimo/Export.h"
#include "Platform/Foundation/Error.h"

namespace kestrimo {

KESTRIMO_EXPORT platform::foundation::ErrorPtr captureCurrentError();

}  // namespace kestrimo
