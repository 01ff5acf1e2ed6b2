// The outcome of asking a worker's draft queue to process its next action, as the script names it:
// "ERROR", "SUCCESS", "NO_ACTION_TO_PROCESS", "ACTION_ALREADY_PROCESSING", "NETWORK_ERROR",
// "BLOCKED_ON_ERROR".
//
// Thread safety: a value type.
#pragma once

#include "Dastrel/Export.h"
#include "Platform/Foundation/JSONFwd.h"

#include <optional>
#include <string>

namespace dastrel {

enum class ProcessActionResult {
    actionError,
    actionSucceeded,
    noActionToProcess,
    actionAlreadyProcessing,
    networkError,
    blockedOnError,
};

DASTREL_EXPORT std::string rawValue(ProcessActionResult result);
// The case named by `text`; nothing for any other text.
DASTREL_EXPORT std::optional<ProcessActionResult> processActionResultFromRawValue(const std::string& text);

// Throws nlohmann::json::exception for a value that is no text or names no case.
DASTREL_EXPORT void from_json(const platform::foundation::JSON& json, ProcessActionResult& result);

}  // namespace dastrel
