// The rows that the object-description and theme data services keep in their cache tables, each marked
// with its kind under "cacheEntryType": opening a service's table, the state of its downloaded list,
// reading the newest row of a selection, adding a row, and cutting a kind to its newest rows. Reads and
// writes log what the services log.
//
// Thread safety: free functions; each has the threading of the table, cache and logger it is given.
#pragma once

#include "Hestrand/Classes/DataServices/CacheState.h"
#include "Hestrand/Classes/DataServices/JSONCoding.h"
#include "Hestrand/Export.h"
#include "Platform/Foundation/Clock.h"
#include "Tessaline/Cache.h"
#include "Tessaline/CacheTable.h"
#include "Tessaline/Logger.h"

#include <cstddef>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>

namespace hestrand {

// The meta key that holds a row's kind.
inline constexpr const char* kCacheEntryType = "cacheEntryType";

using RowMeta = std::map<std::string, std::string>;

// The table stored in `cache` under `tableKey`, or a new empty one under that key whose rows live seven
// days; either way its expired rows are dropped. REQUIRES: `clock` outlives the table.
HESTRAND_EXPORT std::shared_ptr<tessaline::CacheTable> openCacheTable(const std::shared_ptr<tessaline::Cache>& cache,
                                                                      const std::string& tableKey,
                                                                      platform::foundation::Clock& clock);

// empty without a row of kind `listKind`; expired when the download time under `timestampKey` is missing
// or more than `cacheTimeout` seconds away from `now`; else valid.
HESTRAND_EXPORT CacheState listCacheState(const tessaline::CacheTable& table, tessaline::Cache& cache,
                                          const std::string& listKind, const std::string& timestampKey,
                                          platform::foundation::Date now, double cacheTimeout);

// The payload of the newest row whose meta holds every entry of `meta`; nothing when there is none.
HESTRAND_EXPORT std::optional<platform::foundation::Data> newestRow(const tessaline::CacheTable& table,
                                                                    const RowMeta& meta);

// The newest row that `meta` selects, read with `read`. Nothing when there is none. Otherwise logs
// `found`, then answers the value, or logs "<operation>: Failed to decode: <error>" as an error and
// answers nothing when the row does not read.
template <class T, class Reader>
std::optional<T> readRow(const tessaline::CacheTable& table, tessaline::Logger& logger, const RowMeta& meta,
                         const std::string& found, const std::string& operation, Reader&& read) {
    auto blob = newestRow(table, meta);
    if (!blob) return std::nullopt;
    logger.log(found, tessaline::LogLevel::info);
    auto decoded = decodeJSONWith<T>(*blob, std::forward<Reader>(read));
    if (decoded.isFailure()) {
        logger.log(operation + ": Failed to decode: " + decoded.error()->description(), tessaline::LogLevel::error);
        return std::nullopt;
    }
    return std::move(decoded).value();
}

// As above, reading the row as a `T`.
template <class T>
std::optional<T> readRow(const tessaline::CacheTable& table, tessaline::Logger& logger, const RowMeta& meta,
                         const std::string& found, const std::string& operation) {
    return readRow<T>(table, logger, meta, found, operation,
                      [](const platform::foundation::JSON& json) { return json.get<T>(); });
}

// Adds a row holding `value` with `meta` and returns true. When `value` does not encode: logs
// "<operation>: Failed to encode: <error>" as an error, adds nothing and returns false.
HESTRAND_EXPORT bool addRow(tessaline::CacheTable& table, tessaline::Logger& logger,
                            const platform::foundation::JSON& value, const RowMeta& meta, const std::string& operation);

// Purges the oldest rows of kind `kind` beyond the newest `maxRows`, logging the count and each purged row.
HESTRAND_EXPORT void keepNewestRows(tessaline::CacheTable& table, tessaline::Logger& logger, const std::string& kind,
                                    std::size_t maxRows);

}  // namespace hestrand
