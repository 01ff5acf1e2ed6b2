// The body of the `MasterLayout` query answer: its "records", the layout's platform actions.
//
// Thread safety: a value type.
#pragma once

#include "Pellimore/Services/QuickActionService/QuickActionResponse.h"
#include "Platform/Foundation/JSONFwd.h"

#include <vector>

namespace pellimore {

struct QuickActionResponseXoqlResponse {
    std::vector<QuickActionResponse> records;

    bool operator==(const QuickActionResponseXoqlResponse&) const = default;
};

// Throws nlohmann::json::exception when "records" is missing, is not an array, or holds a bad row.
void from_json(const platform::foundation::JSON& json, QuickActionResponseXoqlResponse& response);
void to_json(platform::foundation::JSON& json, const QuickActionResponseXoqlResponse& response);

}  // namespace pellimore
