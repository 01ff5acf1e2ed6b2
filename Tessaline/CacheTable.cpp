/*
 * Keeps the rows in memory and the stored table in step. Each write edits table_.rows_ under the
 * exclusive lock, saves the encoded table and then removes blobs that no row names, or puts the
 * noted rows back when the save fails. The helpers ending in Locked rely on the caller holding
 * mutex_, which is not recursive, so they must not lock it again.
 */
#include "Tessaline/CacheTable.h"

#include "Platform/Foundation/UUID.h"

#include <algorithm>
#include <mutex>
#include <utility>

namespace tessaline {

using platform::foundation::Clock;
using platform::foundation::Data;
using platform::foundation::Date;

CacheTable::CacheTable(std::shared_ptr<Cache> cache, Table table, Clock& clock)
    : cache_(std::move(cache)), clock_(clock), table_(std::move(table)) {
    const Date cutoff = clock_.now().addingSeconds(-Table::cutoffSeconds(table_.maxAge()));
    const auto aged = [cutoff](const Row& row) { return row.createdAt() <= cutoff; };
    std::unique_lock lock(mutex_);
    // purgeLocked saves the table itself, so this path returns before the handed-over save below.
    if (std::any_of(table_.rows_.begin(), table_.rows_.end(), aged)) {
        purgeLocked(aged);
        return;
    }
    // Nothing to purge: the table is saved as it is, its answer changes nothing (the creation ignores it)
    // and no blob waits for it, so it is handed over, and a table made on the main thread does not wait
    // for the disk.
    if (auto data = table_.encode()) cache_->saveHandedOver(std::move(*data), table_.key());
}

std::shared_ptr<CacheTable> CacheTable::open(std::shared_ptr<Cache> cache, const std::string& tableKey, Clock& clock) {
    auto data = cache->load(tableKey);
    if (!data) return nullptr;
    auto table = Table::decode(*data);
    if (!table) return nullptr;
    return std::make_shared<CacheTable>(std::move(cache), std::move(*table), clock);
}

bool CacheTable::upsert(const std::vector<CacheEntry>& entries) {
    std::unique_lock lock(mutex_);
    // Entries edit the rows in place, so undoing a failure at a later entry needs the whole
    // earlier list.
    const std::vector<Row> notedRows = table_.rows_;
    std::vector<std::string> newKeys;
    std::vector<std::string> replacedKeys;
    auto rollBack = [&] {
        for (const std::string& key : newKeys) cache_->remove(key);
        table_.rows_ = notedRows;
        return false;
    };

    std::vector<Row>& rows = table_.rows_;
    for (const CacheEntry& entry : entries) {
        std::string key = platform::foundation::UUID::random().uuidString();
        // Noted before the save, so a rollback also removes whatever a failed save left under this
        // key.
        newKeys.push_back(key);
        if (!cache_->save(entry.data, key)) return rollBack();

        const Date now = clock_.now();
        // Searches the rows as already changed by this call. With two entries naming the same
        // single row "A", the first gives that row a new key, and the second finds no "A" and
        // appends a row.
        auto row = entry.dataKey
                       ? std::find_if(rows.begin(), rows.end(),
                                      [&](const Row& candidate) { return candidate.dataKey_ == *entry.dataKey; })
                       : rows.end();
        if (row != rows.end()) {
            replacedKeys.push_back(std::move(row->dataKey_));
            row->dataKey_ = std::move(key);
            row->meta_ = entry.meta;
            // The creation time stays, so replacing a payload does not postpone the age purge.
            row->lastModified_ = now;
        } else {
            rows.push_back(Row(std::move(key), entry.meta, now, now));
        }
    }
    if (!saveTableLocked()) return rollBack();

    // Only blobs this call took away from a row go; a key that no row owned may belong to someone else
    // in the shared cache.
    for (const std::string& key : replacedKeys) {
        if (!tableNamesLocked(key)) cache_->remove(key);
    }
    return true;
}

bool CacheTable::upsert(const CacheEntry& entry) { return upsert(std::vector<CacheEntry>{entry}); }

std::vector<Row> CacheTable::fetch(const Query& query) const {
    std::shared_lock lock(mutex_);
    return query.select(table_.rows_);
}

std::vector<Data> CacheTable::load(const Query& query) const {
    std::vector<Data> payloads;
    // fetch has released the lock by the time blobs are read, so a concurrent write may remove one
    // first; that row is then skipped.
    for (const Row& row : fetch(query)) {
        if (auto data = cache_->load(row.dataKey())) payloads.push_back(std::move(*data));
    }
    return payloads;
}

bool CacheTable::purge(Date older) {
    return purge([older](const Row& row) { return row.createdAt() <= older; });
}

bool CacheTable::purge(const std::function<bool(const Row&)>& rowsInFilter) {
    std::unique_lock lock(mutex_);
    return purgeLocked(rowsInFilter);
}

bool CacheTable::purgeLocked(const std::function<bool(const Row&)>& rowsInFilter) {
    std::vector<Row> kept;
    for (const Row& row : table_.rows_) {
        if (!rowsInFilter(row)) kept.push_back(row);
    }
    // The kept rows go in before the save because saveTableLocked encodes table_; notedRows holds
    // the full old list.
    std::vector<Row> notedRows = std::exchange(table_.rows_, std::move(kept));
    if (!saveTableLocked()) {
        table_.rows_ = std::move(notedRows);
        return false;
    }
    // Walks kept rows too, but the table still names their keys. Of rows a and b with a dropped,
    // only a's blob goes.
    for (const Row& row : notedRows) {
        if (!tableNamesLocked(row.dataKey())) cache_->remove(row.dataKey());
    }
    return true;
}

bool CacheTable::saveTableLocked() {
    auto data = table_.encode();
    // A table that cannot be encoded counts as a failed save.
    return data && cache_->save(*data, table_.key());
}

bool CacheTable::tableNamesLocked(const std::string& dataKey) const {
    return std::any_of(table_.rows_.begin(), table_.rows_.end(),
                       [&](const Row& row) { return row.dataKey() == dataKey; });
}

}  // namespace tessaline
