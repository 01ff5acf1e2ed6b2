/*
 * Converts between draft action results and their script names through one table searched in both
 * directions, so the two conversions cannot disagree. JSON decoding builds on the text lookup and
 * turns an unknown name into an exception.
 */
#include "Dastrel/Sources/CumulexPluginDastrel/DraftQueue/ProcessActionResult.h"

#include "Platform/Foundation/JSON.h"

#include <array>
#include <utility>

namespace dastrel {

namespace {

// A new enumerator needs a row here, or it would be written as "ERROR" and its name could not be
// read back.
constexpr std::array<std::pair<ProcessActionResult, const char*>, 6> kRawValues{{
    {ProcessActionResult::actionError, "ERROR"},
    {ProcessActionResult::actionSucceeded, "SUCCESS"},
    {ProcessActionResult::noActionToProcess, "NO_ACTION_TO_PROCESS"},
    {ProcessActionResult::actionAlreadyProcessing, "ACTION_ALREADY_PROCESSING"},
    {ProcessActionResult::networkError, "NETWORK_ERROR"},
    {ProcessActionResult::blockedOnError, "BLOCKED_ON_ERROR"},
}};

}  // namespace

std::string rawValue(ProcessActionResult result) {
    for (const auto& [candidate, text] : kRawValues) {
        if (candidate == result) return text;
    }
    // Reached only for a value without a row; the six declared cases all have one.
    return "ERROR";
}

std::optional<ProcessActionResult> processActionResultFromRawValue(const std::string& text) {
    for (const auto& [result, candidate] : kRawValues) {
        // The match is exact, so "SUCCESS" gives actionSucceeded while "success" gives nothing.
        if (text == candidate) return result;
    }
    return std::nullopt;
}

void from_json(const platform::foundation::JSON& json, ProcessActionResult& result) {
    auto text = json.get<std::string>();
    auto decoded = processActionResultFromRawValue(text);
    if (!decoded) {
        throw platform::foundation::JSON::other_error::create(501, "no draft action result \"" + text + "\"", &json);
    }
    // Assigned only after a successful lookup, so the caller's value is unchanged when decoding
    // throws.
    result = *decoded;
}

}  // namespace dastrel
