// The host's table of tracked identities: records kept in numbered slots (an element of the host's tree
// names its record by slot, ElementAccess::trackedSlot) and found by their key's hash, the key text compared
// on a hit so that two keys with one hash stay apart. A freed slot is reused; its record's memory is kept
// until release(), so records freed during a render pass stay readable until the pass ends.
//
// A render of many rows tracks thousands of identities, so the table allocates nothing per record: records
// live in blocks and are reused once released, and the hash index is one open-addressed array.
//
// Thread safety: main thread only, like the host.
#pragma once

#include "Platform/Declarative/Internal/Identity.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace platform::declarative::internal {

template <class Record>
class TrackedTable {
public:
    TrackedTable() = default;
    TrackedTable(const TrackedTable&) = delete;
    TrackedTable& operator=(const TrackedTable&) = delete;

    // The record of `key`, or null. `hash` is keyHash(key).
    Record* find(std::string_view key, uint64_t hash) const {
        if (index_.empty()) {
            return nullptr;
        }
        for (size_t at = hash & mask(); index_[at].slot != kEmpty; at = (at + 1) & mask()) {
            const Entry& entry = index_[at];
            if (entry.slot != kRemoved && entry.hash == hash) {
                Record* record = records_[entry.slot - 1];
                if (record->key == key) {
                    return record;
                }
            }
        }
        return nullptr;
    }
    Record* find(std::string_view key) const { return find(key, keyHash(key)); }
    Record* find(const KeyPath& key) const { return find(key.text(), key.hash()); }

    // The record in `slot`, or null (slot 0, a freed slot).
    Record* at(uint32_t slot) const { return slot == 0 || slot > records_.size() ? nullptr : records_[slot - 1]; }

    // The record of `key`, made when there is none; true when it was made.
    std::pair<Record*, bool> findOrInsert(const KeyPath& key) {
        if (Record* found = find(key)) {
            return {found, false};
        }
        uint32_t slot = 0;
        if (!free_.empty()) {
            slot = free_.back();
            free_.pop_back();
        } else {
            records_.push_back(nullptr);
            slot = uint32_t(records_.size());
        }
        Record* record = fresh();
        records_[slot - 1] = record;
        record->key = key.text();
        record->hash = key.hash();
        record->slot = slot;
        insertIndex(key.hash(), slot);
        return {record, true};
    }

    // Takes the record out of the table; it stays readable until release().
    void erase(Record& record) {
        if (!index_.empty()) {
            for (size_t at = record.hash & mask(); index_[at].slot != kEmpty; at = (at + 1) & mask()) {
                if (index_[at].slot == record.slot) {
                    index_[at].slot = kRemoved;
                    --live_;
                    break;
                }
            }
        }
        records_[record.slot - 1] = nullptr;
        free_.push_back(record.slot);
        released_.push_back(&record);
    }
    // Frees the records erased since the last call: their contents are dropped and their memory reused.
    void release() {
        // Taken out first: dropping a record's contents may erase others, which wait for the next call.
        std::vector<Record*> released;
        released.swap(released_);
        for (Record* record : released) {
            *record = Record();
            spare_.push_back(record);
        }
        if (released_.empty()) {
            released.clear();
            released_.swap(released);
        }
    }

    // Calls `visit(Record&)` for every record, in no particular order.
    template <class Visit>
    void forEach(Visit&& visit) const {
        for (Record* record : records_) {
            if (record != nullptr) {
                visit(*record);
            }
        }
    }

    void clear() {
        records_.clear();
        free_.clear();
        index_.clear();
        live_ = 0;
        used_ = 0;
        released_.clear();
        spare_.clear();
        blocks_.clear();
        blockUsed_ = 0;
    }

private:
    static constexpr uint32_t kEmpty = 0;
    static constexpr uint32_t kRemoved = UINT32_MAX;
    static constexpr size_t kFirstBlock = 32;
    static constexpr size_t kLargestBlock = 256;
    struct Entry {
        uint64_t hash = 0;
        uint32_t slot = kEmpty;
    };

    size_t mask() const { return index_.size() - 1; }

    // A record in its initial state: a released one, else the next place of the newest block.
    Record* fresh() {
        if (!spare_.empty()) {
            Record* record = spare_.back();
            spare_.pop_back();
            return record;
        }
        if (blocks_.empty() || blockUsed_ == blocks_.back().size) {
            // Blocks double up to a bound that keeps each well below the allocator's mapped-memory size.
            const size_t size = blocks_.empty() ? kFirstBlock : std::min(blocks_.back().size * 2, kLargestBlock);
            blocks_.push_back(Block{std::make_unique<Record[]>(size), size});
            blockUsed_ = 0;
        }
        return &blocks_.back().records[blockUsed_++];
    }

    void insertIndex(uint64_t hash, uint32_t slot) {
        // At most half full, removed entries included, so probes stay short and always end.
        if ((used_ + 1) * 2 > index_.size()) {
            rehash(std::max<size_t>(16, live_ * 4 + 4));
        }
        size_t at = hash & mask();
        while (index_[at].slot != kEmpty && index_[at].slot != kRemoved) {
            at = (at + 1) & mask();
        }
        if (index_[at].slot == kEmpty) {
            ++used_;
        }
        index_[at] = Entry{hash, slot};
        ++live_;
    }

    void rehash(size_t atLeast) {
        size_t size = 16;
        while (size < atLeast) {
            size *= 2;
        }
        std::vector<Entry> old(size);
        old.swap(index_);
        used_ = 0;
        live_ = 0;
        for (const Entry& entry : old) {
            if (entry.slot != kEmpty && entry.slot != kRemoved) {
                size_t at = entry.hash & mask();
                while (index_[at].slot != kEmpty) {
                    at = (at + 1) & mask();
                }
                index_[at] = entry;
                ++used_;
                ++live_;
            }
        }
    }

    struct Block {
        std::unique_ptr<Record[]> records;
        size_t size = 0;
    };

    // By slot - 1; null for a freed slot.
    std::vector<Record*> records_;
    std::vector<uint32_t> free_;
    // Open addressing with linear probing; `used_` counts the entries not empty (removed ones included).
    std::vector<Entry> index_;
    size_t live_ = 0;
    size_t used_ = 0;
    std::vector<Record*> released_;
    std::vector<Record*> spare_;
    std::vector<Block> blocks_;
    size_t blockUsed_ = 0;
};

}  // namespace platform::declarative::internal
