// The look of the developer screens' buttons: StyledButton filled and outlined in #0176D3 with white text
// and 8 points of side padding.
//
// Thread safety: a pure function; any thread.
#pragma once

#include "Tarvelle/Export.h"
#include "Tarvelle/Sources/Views/StyledButton.h"

namespace tarvelle {

TARVELLE_EXPORT StyledButtonStyle developerButtonStyle();

}  // namespace tarvelle
