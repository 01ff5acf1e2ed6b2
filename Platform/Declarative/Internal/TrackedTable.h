// The host's table of tracked identities: records kept in numbered slots (an element of the host's tree
// names its record by slot, ElementAccess::trackedSlot) and found by their key's hash, the key text compared
// on a hit so that two keys with one hash stay apart. A freed slot is reused; its record's memory is kept
// until release(), so records freed during a render pass stay readable until the pass ends.
//
// Thread safety: main thread only, like the host.
#pragma once

#include "Platform/Declarative/Internal/Identity.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace platform::declarative::internal {

template <class Record>
class TrackedTable {
public:
    // The record of `key`, or null. `hash` is keyHash(key).
    Record* find(std::string_view key, uint64_t hash) const {
        const auto [begin, end] = byHash_.equal_range(hash);
        for (auto it = begin; it != end; ++it) {
            Record* record = records_[it->second - 1].get();
            if (record->key == key) {
                return record;
            }
        }
        return nullptr;
    }
    Record* find(std::string_view key) const { return find(key, keyHash(key)); }
    Record* find(const KeyPath& key) const { return find(key.text(), key.hash()); }

    // The record in `slot`, or null (slot 0, a freed slot).
    Record* at(uint32_t slot) const {
        return slot == 0 || slot > records_.size() ? nullptr : records_[slot - 1].get();
    }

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
            records_.emplace_back();
            slot = uint32_t(records_.size());
        }
        auto& place = records_[slot - 1];
        place = std::make_unique<Record>();
        place->key = key.text();
        place->hash = key.hash();
        place->slot = slot;
        byHash_.emplace(key.hash(), slot);
        return {place.get(), true};
    }

    // Takes the record out of the table; it stays readable until release().
    void erase(Record& record) {
        const auto [begin, end] = byHash_.equal_range(record.hash);
        for (auto it = begin; it != end; ++it) {
            if (it->second == record.slot) {
                byHash_.erase(it);
                break;
            }
        }
        auto& place = records_[record.slot - 1];
        free_.push_back(record.slot);
        released_.push_back(std::move(place));
    }
    // Frees the records erased since the last call.
    void release() { released_.clear(); }

    // Calls `visit(Record&)` for every record, in no particular order.
    template <class Visit>
    void forEach(Visit&& visit) const {
        for (const auto& record : records_) {
            if (record) {
                visit(*record);
            }
        }
    }

    void clear() {
        records_.clear();
        free_.clear();
        byHash_.clear();
        released_.clear();
    }

private:
    std::vector<std::unique_ptr<Record>> records_;
    std::vector<uint32_t> free_;
    std::unordered_multimap<uint64_t, uint32_t> byHash_;
    std::vector<std::unique_ptr<Record>> released_;
};

}  // namespace platform::declarative::internal
