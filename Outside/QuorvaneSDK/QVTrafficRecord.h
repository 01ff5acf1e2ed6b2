// One request as the traffic inspector recorded it: method, URL, the answer's status (none for a request
// that got no answer), start and end (milliseconds since 1970) and the byte counts of both bodies. Neither
// body nor any header is kept, so no token, cookie or password reaches a record.
//
// Thread safety: a value type.
#pragma once

#include "Outside/QuorvaneSDK/Export.h"

#include <cstddef>
#include <optional>
#include <string>

namespace outside::quorvanesdk {

struct OUTSIDE_QUORVANE_SDK_EXPORT QVTrafficRecord {
    std::string method;
    std::string url;
    std::optional<int> statusCode;
    double startTime = 0;
    double endTime = 0;
    std::size_t requestBytes = 0;
    std::size_t responseBytes = 0;

    bool operator==(const QVTrafficRecord&) const = default;
};

}  // namespace outside::quorvanesdk
