// A cache table's index as it is kept in memory and stored in the cache: the key it is stored under, its
// rows in table order and the maximum age of its rows (one, seven or thirty days).
//
// Stored form, a JSON object: "key" (string), "rows" (array of {"dataKey": string, "meta": object of
// strings, "createdAt": number, "lastModified": number}) and "maxAge" (1, 7 or 30). Dates are
// milliseconds since 1970 with their fraction. Unknown members are ignored.
//
// Thread safety: a value type.
#pragma once

#include "Platform/Foundation/Data.h"
#include "Tessaline/Export.h"
#include "Tessaline/Row.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tessaline {

class TESSALINE_EXPORT Table {
public:
    // How old a row may grow before the table drops it, in days.
    enum class MaxAge : std::int64_t { oneDay = 1, sevenDays = 7, thirtyDays = 30 };

    // The maximum age of `days` days; nothing unless `days` is 1, 7 or 30.
    static std::optional<MaxAge> maxAgeFromRawValue(std::int64_t days);
    // The age cut-off in seconds: 86400, 604800 or 2592000.
    static double cutoffSeconds(MaxAge maxAge);

    // A table with no rows.
    static Table emptyWithKey(std::string key, MaxAge maxAge);

    // The table in `data`; nothing when it is not the stored form (not JSON, a missing member, a member
    // of the wrong JSON type, or a "maxAge" other than 1, 7 or 30).
    static std::optional<Table> decode(std::string_view data);
    // The stored form; nothing when a text of the table is not valid UTF-8.
    std::optional<platform::foundation::Data> encode() const;

    const std::string& key() const { return key_; }
    const std::vector<Row>& rows() const { return rows_; }
    MaxAge maxAge() const { return maxAge_; }

private:
    friend class CacheTable;

    Table(std::string key, std::vector<Row> rows, MaxAge maxAge);

    std::string key_;
    std::vector<Row> rows_;
    MaxAge maxAge_;
};

}  // namespace tessaline
