/*
 * Implements the row operations on a tessaline cache table by turning a kind and other meta
 * entries into exact or oldest-first queries. Writing encodes the value first, so a failed encode
 * leaves the table untouched. Trimming a kind is a separate step that addRow does not run.
 */
#include "Hestrand/Classes/DataServices/CacheTableRows.h"

#include "Hestrand/Classes/DataServices/FetchTimestamp.h"
#include "Hestrand/Classes/DataServices/MetaText.h"
#include "Platform/Foundation/JSON.h"

#include <utility>

namespace hestrand {

using tessaline::LogLevel;
using tessaline::Query;

std::shared_ptr<tessaline::CacheTable> openCacheTable(const std::shared_ptr<tessaline::Cache>& cache,
                                                      const std::string& tableKey, platform::foundation::Clock& clock) {
    // A null result from open leads to the new empty table below.
    if (auto table = tessaline::CacheTable::open(cache, tableKey, clock)) return table;
    return std::make_shared<tessaline::CacheTable>(
        cache, tessaline::Table::emptyWithKey(tableKey, tessaline::Table::MaxAge::sevenDays), clock);
}

CacheState listCacheState(const tessaline::CacheTable& table, tessaline::Cache& cache, const std::string& listKind,
                          const std::string& timestampKey, platform::foundation::Date now, double cacheTimeout) {
    // The list row is checked first, so a download time stored without a list row still gives
    // empty.
    if (table.fetch(Query::exact(metaEquals({{kCacheEntryType, listKind}}))).empty()) return CacheState::empty;
    return fetchTimestampExpired(cache.load(timestampKey), now, cacheTimeout) ? CacheState::expired : CacheState::valid;
}

std::optional<platform::foundation::Data> newestRow(const tessaline::CacheTable& table, const RowMeta& meta) {
    auto blobs = table.load(Query::exact(metaEquals(meta)));
    if (blobs.empty()) return std::nullopt;
    // Taking the front blob relies on load handing back the newest row first.
    return std::move(blobs.front());
}

bool addRow(tessaline::CacheTable& table, tessaline::Logger& logger, const platform::foundation::JSON& value,
            const RowMeta& meta, const std::string& operation) {
    auto data = encodeJSON(value);
    if (data.isFailure()) {
        logger.log(operation + ": Failed to encode: " + data.error()->description(), LogLevel::error);
        return false;
    }
    table.upsert(tessaline::CacheEntry(std::move(data).value(), meta, std::nullopt));
    return true;
}

void keepNewestRows(tessaline::CacheTable& table, tessaline::Logger& logger, const std::string& kind,
                    std::size_t maxRows) {
    // Oldest first puts the surplus at the front: with 5 rows and maxRows 3, indexes 0 and 1 are
    // purged.
    const auto rows = table.fetch(Query::oldest(Query::kAllRows, metaEquals({{kCacheEntryType, kind}})));
    logger.log("enforceCacheCount(), cacheEntryType: " + kind + ", rows.count: " + std::to_string(rows.size()) +
                   ", maxCount: " + std::to_string(maxRows),
               LogLevel::info);
    // This return also keeps the unsigned subtraction below from wrapping round when there are
    // fewer rows than maxRows.
    if (rows.size() <= maxRows) return;
    for (std::size_t i = 0; i < rows.size() - maxRows; ++i) {
        logger.log("enforceCacheCount(), purging row: " + metaText(rows[i].meta()), LogLevel::info);
        const auto dataKey = rows[i].dataKey();
        // Matching on the data key limits the purge to this row's key; rows that merely share its
        // meta stay.
        table.purge([dataKey](const tessaline::Row& row) { return row.dataKey() == dataKey; });
    }
}

}  // namespace hestrand
