// The body of the `MasterLayout` query answer: its "records", the layout's platform actions.
//
// Thread safety: a value type.
#pragma once

#include "Pellimore/Export.h"
#include "Pellimore/Services/QuickActionService/QuickActionResponse.h"
#include "Platform/Foundation/JSONFwd.h"

#include <vector>

namespace pellimore {

struct PELLIMORE_EXPORT QuickActionResponseXoqlResponse {
    std::vector<QuickActionResponse> records;

    bool operator==(const QuickActionResponseXoqlResponse&) const = default;
};

// Throws nlohmann::json::exception when "records" is missing, is not an array, or holds a bad row.
PELLIMORE_EXPORT void from_json(const platform::foundation::JSON& json, QuickActionResponseXoqlResponse& response);
PELLIMORE_EXPORT void to_json(platform::foundation::JSON& json, const QuickActionResponseXoqlResponse& response);

}  // namespace pellimore
