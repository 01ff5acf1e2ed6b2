// The host's page reference of a quick action on a record: compact JSON {"type": "standard__quickAction",
// "attributes": {"actionName"}, "state": {"recordId", "objectApiName"}}, written by the JSON encoder of the
// platform services (so quotes and backslashes stay inside their strings). Nothing when encoding fails.
//
// Thread safety: a pure function; any thread.
#pragma once

#include "Tarvelle/Export.h"

#include <optional>
#include <string>

namespace tarvelle {

TARVELLE_EXPORT std::optional<std::string> createdStandardQuickActionJSON(const std::string& actionName,
                                                                          const std::string& objApiName,
                                                                          const std::string& recordId);

}  // namespace tarvelle
