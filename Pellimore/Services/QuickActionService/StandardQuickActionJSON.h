// Writes the page reference JSON of a standard quick action, which DestinationFactory::create turns into
// a destination carrying that page reference.
//
// Thread safety: a pure function; may be called from any thread.
#pragma once

#include "Pellimore/Export.h"

#include <optional>
#include <string>

namespace pellimore {

// Compact JSON {"type":"standard__quickAction","attributes":{"actionName":...},"state":{"recordId":...,
// "objectApiName":...}} with every value escaped as JSON requires, so any character of the inputs stays
// inside its string. Nothing when encoding fails.
PELLIMORE_EXPORT std::optional<std::string> createdStandardQuickActionJSON(const std::string& actionName,
                                                                           const std::string& objApiName,
                                                                           const std::string& recordId);

}  // namespace pellimore
