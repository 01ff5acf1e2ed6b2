// An index of rows over a Cache. Each row names one payload blob kept in the same cache under a key of
// its own (a random upper-case UUID) and carries the caller's metadata and its creation and modification
// times. The index itself is stored in the cache, as a Table, under the table's key.
//
// Every write ends by saving the whole table. A payload is replaced by writing a new blob, saving the
// table and only then removing the old blob, so a saved table never names a blob the table removed. A
// failed write puts the table back as it was and removes the blobs it had written. Rows at or beyond the
// table's maximum age are purged whenever a CacheTable is created. Two objects over the same key keep
// their own copies; the last save wins.
//
// Thread safety: may be used from any thread. Reads (fetch, load) run concurrently; writes (upsert, purges)
// run alone; every operation blocks its caller until done. Query filters and comparators and purge
// filters run under the table's lock, so they must not call the same table. The cache is called from the
// calling threads.
#pragma once

#include "Platform/Foundation/Clock.h"
#include "Platform/Foundation/Data.h"
#include "Platform/Foundation/Date.h"
#include "Tessaline/Cache.h"
#include "Tessaline/CacheEntry.h"
#include "Tessaline/Export.h"
#include "Tessaline/Query.h"
#include "Tessaline/Table.h"

#include <functional>
#include <memory>
#include <shared_mutex>
#include <string>
#include <vector>

namespace tessaline {

class TESSALINE_EXPORT CacheTable {
public:
    // Creates the object over `table` and purges its rows created at or before now minus the table's
    // maximum age. This always saves the table under its key, also when no row is purged; then the save
    // is handed over (Cache::saveHandedOver), since nothing depends on its answer.
    // REQUIRES: `cache` is not null; `clock` outlives the object.
    CacheTable(std::shared_ptr<Cache> cache, Table table,
               platform::foundation::Clock& clock = platform::foundation::Clock::system());

    // The object over the table stored in `cache` under `tableKey`, created as above (the age purge runs
    // and the table is saved again, under the stored table's own key). Nothing when no table is stored
    // under the key or what is stored is not a table. REQUIRES: as for the constructor.
    static std::shared_ptr<CacheTable> open(std::shared_ptr<Cache> cache, const std::string& tableKey,
                                            platform::foundation::Clock& clock = platform::foundation::Clock::system());

    CacheTable(const CacheTable&) = delete;
    CacheTable& operator=(const CacheTable&) = delete;

    const std::shared_ptr<Cache>& cache() const { return cache_; }

    // Writes each entry's payload under a new key, in order. An entry whose `dataKey` names a row (the
    // first in table order) replaces that row's key, meta and modification time; any other entry appends
    // a new row. Then saves the table and removes the blobs of the rows it replaced. Returns true on
    // success. When a blob or the table cannot be saved: removes the new blobs, restores the table,
    // removes no old blob and returns false. An empty list just saves the table.
    bool upsert(const std::vector<CacheEntry>& entries);
    bool upsert(const CacheEntry& entry);

    // The rows `query` selects (see Query).
    std::vector<Row> fetch(const Query& query) const;
    // The payloads of the rows `query` selects, in that order, leaving out rows whose blob is missing.
    std::vector<platform::foundation::Data> load(const Query& query) const;

    // Drops the rows created at or before `older`; see the purge by filter.
    bool purge(platform::foundation::Date older);
    // Drops the rows `rowsInFilter` accepts, saves the table, then removes the blobs that no remaining row
    // names, and returns true. When the table cannot be saved: restores the rows, removes nothing and
    // returns false. A purge that drops nothing still saves the table.
    bool purge(const std::function<bool(const Row&)>& rowsInFilter);

private:
    bool purgeLocked(const std::function<bool(const Row&)>& rowsInFilter);
    bool saveTableLocked();
    bool tableNamesLocked(const std::string& dataKey) const;

    const std::shared_ptr<Cache> cache_;
    platform::foundation::Clock& clock_;
    mutable std::shared_mutex mutex_;
    Table table_;
};

}  // namespace tessaline
