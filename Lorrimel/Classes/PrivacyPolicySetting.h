// The privacy-policy web address that the privacy notice's button opens: one setting of the library,
// which a host (or a test) may replace before the notice is shown.
//
// Thread safety: any thread; the setting is guarded.
#pragma once

#include "Lorrimel/Export.h"

#include <string>

namespace lorrimel {

LORRIMEL_EXPORT std::string privacyPolicyAddress();
LORRIMEL_EXPORT void setPrivacyPolicyAddress(std::string address);

}  // namespace lorrimel
