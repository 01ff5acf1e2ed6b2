// One payload to write into a cache table: the bytes, the caller's metadata for its row and, to replace
// an existing row's payload, that row's `dataKey` (absent: a new row).
//
// Thread safety: a value type.
#pragma once

#include "Platform/Foundation/Data.h"
#include "Tessaline/Export.h"

#include <map>
#include <optional>
#include <string>
#include <utility>

namespace tessaline {

struct TESSALINE_EXPORT CacheEntry {
    CacheEntry(platform::foundation::Data data, std::map<std::string, std::string> meta,
               std::optional<std::string> dataKey)
        : data(std::move(data)), meta(std::move(meta)), dataKey(std::move(dataKey)) {}

    platform::foundation::Data data;
    std::map<std::string, std::string> meta;
    std::optional<std::string> dataKey;
};

}  // namespace tessaline
