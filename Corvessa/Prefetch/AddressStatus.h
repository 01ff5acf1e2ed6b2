// What the worker reports of one processed page reference: completed or rejected, the page reference,
// and the reasons of a rejection.
//
// Coded as {"state", "address", "reasons"}; "reasons" is written only when present and read as absent
// when missing or null.
//
// Thread safety: a plain value.
#pragma once

#include "Corvessa/Export.h"
#include "Corvessa/MHC/PageRef.h"
#include "Platform/Foundation/JSONFwd.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace corvessa {

enum class AddressStatusState { completed, rejected };

// "completed", "rejected".
CORVESSA_EXPORT std::string rawValue(AddressStatusState state);

struct CORVESSA_EXPORT AddressStatus {
    AddressStatusState state = AddressStatusState::completed;
    PageRef address;
    std::optional<std::vector<std::string>> reasons;

    bool operator==(const AddressStatus&) const = default;

    // The state, "-", the page reference's type, then "-[", the reasons joined by ",", "]" when there is
    // at least one reason: "rejected-standard__quickAction-[Unsupported page type]".
    std::string description() const;
};

// What a report's JSON text gave: the status, or why it gives none.
struct CORVESSA_EXPORT AddressStatusReading {
    std::optional<AddressStatus> status;
    // false: the text is no JSON at all (parseJSON refuses it).
    bool isJSON = true;
    // Why JSON text is no address status (as from_json would refuse its value); empty with a status.
    std::string problem;
};

// The address status in `text`, read straight from the text without its JSON value: what from_json would
// read from parseJSON(text), by the same rules (an object with "state" "completed" or "rejected", "address"
// a page reference, "reasons" absent, null or a list of texts; other members ignored; of a member given
// twice, the later counts).
CORVESSA_EXPORT AddressStatusReading readAddressStatus(std::string_view text);

CORVESSA_EXPORT void to_json(platform::foundation::JSON& json, const AddressStatus& status);
// Throws nlohmann::json::exception for a missing or unknown state, a missing or undecodable address, or
// reasons that are not a list of texts.
CORVESSA_EXPORT void from_json(const platform::foundation::JSON& json, AddressStatus& status);

}  // namespace corvessa
