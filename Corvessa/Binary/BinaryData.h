// One binary payload the runtime keeps (an image, a static resource, a file of the record data service)
// with its media type and the moment it goes stale.
//
// Coded as {"data": Base64, "mimeType", "expiryDate": seconds since 2001-01-01 00:00:00 UTC, "size", and
// "supportsIgnoreQuery" when present}. `size` is computed from the byte count when a record is made and
// kept as stored when one is decoded. Equal when all five fields are.
//
// Thread safety: a plain value.
#pragma once

#include "Corvessa/Export.h"
#include "Platform/Foundation/Data.h"
#include "Platform/Foundation/Date.h"
#include "Platform/Foundation/JSONFwd.h"

#include <optional>
#include <string>

namespace corvessa {

struct CORVESSA_EXPORT BinaryData {
    platform::foundation::Data data;
    std::string mimeType;
    platform::foundation::Date expiryDate;
    std::string size;
    // True: a lookup by the URL without its query may return this record. Absent only on a record
    // decoded from JSON without the key.
    std::optional<bool> supportsIgnoreQuery;

    BinaryData(platform::foundation::Data data, std::string mimeType, platform::foundation::Date expiryDate,
               bool supportsIgnoreQuery);

    bool operator==(const BinaryData&) const = default;

    // True when the expiry date lies strictly before `now`.
    bool isExpired(platform::foundation::Date now) const { return expiryDate < now; }

    // Throws nlohmann::json::exception when a required member is missing, of the wrong kind, or "data"
    // is not Base64.
    static BinaryData fromJSON(const platform::foundation::JSON& json);

private:
    BinaryData() = default;
};

CORVESSA_EXPORT void to_json(platform::foundation::JSON& json, const BinaryData& binaryData);

}  // namespace corvessa
