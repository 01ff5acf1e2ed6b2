// The indented JSON text of one queued draft, as the draft detail screen shows and copies it. When the
// item cannot be encoded, the text is a JSON object {"error": description} instead.
//
// Thread safety: a pure function.
#pragma once

#include "Dastrel/Sources/Core/DraftQueueItem.h"
#include "Tarvelle/Export.h"

#include <string>

namespace tarvelle {

TARVELLE_EXPORT std::string asJson(const dastrel::DraftQueueItem& item);

}  // namespace tarvelle
