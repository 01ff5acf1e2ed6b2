// One row of a cache table's index: the cache key of its payload blob, the caller's metadata, and when
// the row was made and its payload last replaced. Only the cache table makes and changes rows.
//
// Rows are equal when all four fields are equal (dates exactly); a row hashes by `dataKey` alone.
//
// Thread safety: a value type.
#pragma once

#include "Platform/Foundation/Date.h"
#include "Tessaline/Export.h"

#include <cstddef>
#include <functional>
#include <map>
#include <string>
#include <utility>

namespace tessaline {

class TESSALINE_EXPORT Row {
public:
    // Cache key of the row's payload blob.
    const std::string& dataKey() const { return dataKey_; }
    const std::map<std::string, std::string>& meta() const { return meta_; }
    // When the row was made; age purges go by it.
    platform::foundation::Date createdAt() const { return createdAt_; }
    // When the row's payload was last replaced.
    platform::foundation::Date lastModified() const { return lastModified_; }

    bool operator==(const Row&) const = default;

private:
    friend class CacheTable;
    friend class Table;

    Row(std::string dataKey, std::map<std::string, std::string> meta, platform::foundation::Date createdAt,
        platform::foundation::Date lastModified)
        : dataKey_(std::move(dataKey)), meta_(std::move(meta)), createdAt_(createdAt), lastModified_(lastModified) {}

    std::string dataKey_;
    std::map<std::string, std::string> meta_;
    platform::foundation::Date createdAt_;
    platform::foundation::Date lastModified_;
};

}  // namespace tessaline

template <>
struct TESSALINE_EXPORT std::hash<tessaline::Row> {
    std::size_t operator()(const tessaline::Row& row) const noexcept { return std::hash<std::string>{}(row.dataKey()); }
};
