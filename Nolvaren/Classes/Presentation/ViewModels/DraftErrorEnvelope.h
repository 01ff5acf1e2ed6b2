// The draft error envelope: the JSON body a failed draft upload leaves on its queue item, an array of
// {"output": {"errors": [item], "fieldErrors": {field: [item]}}}, each item {"message", "errorCode",
// "field"?, "fieldLabel"?}. A missing required key or a value of the wrong type makes the body
// unreadable.
//
// Thread safety: pure functions; any thread.
#pragma once

#include "Nolvaren/Export.h"

#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace nolvaren {

// What a readable body says: the display messages (plain text, "errors" before "fieldErrors" within each
// envelope, envelopes in array order) and whether one of its codes makes the draft unresolvable.
struct NOLVAREN_EXPORT DraftErrorSummary {
    std::vector<std::string> messages;
    bool unresolvable = false;

    bool operator==(const DraftErrorSummary&) const = default;
};

// Why a body is unreadable: the decoder's description.
struct NOLVAREN_EXPORT DraftErrorDecodingFailure {
    std::string description;
};

// The summary of `body`, or why it cannot be read.
NOLVAREN_EXPORT std::variant<DraftErrorSummary, DraftErrorDecodingFailure> decodeDraftErrorBody(std::string_view body);

// True when any code is "INSUFFICIENT_ACCESS_OR_READONLY" or "ENTITY_IS_DELETED".
NOLVAREN_EXPORT bool errorsAreUnresolvable(const std::vector<std::string>& codes);

}  // namespace nolvaren
