// A thread-safe in-memory KeyValueStore for tests, counting its writes so tests can tell whether a helper
// wrote at all.
#pragma once

#include "Corvessa/Common/KeyValueStore.h"

#include <map>
#include <mutex>

namespace corvessa::testing {

// Holds the entries in a sorted map, with one mutex guarding both the map and the write counter.
// Getters return copies, so results stay valid after later changes.
class InMemoryKeyValueStore : public KeyValueStore {
public:
    explicit InMemoryKeyValueStore(std::string storeID = "TestStore") : storeID_(std::move(storeID)) {}

    // Needs no lock, as the id is const after construction.
    std::string storeID() const override { return storeID_; }
    bool isEmpty() const override {
        std::lock_guard lock(mutex_);
        return entries_.empty();
    }
    // Keys come in ascending order, and an empty store gives an empty vector, never `nullopt`.
    std::optional<std::vector<std::string>> keys() const override {
        std::lock_guard lock(mutex_);
        std::vector<std::string> result;
        for (const auto& [key, value] : entries_) result.push_back(key);
        return result;
    }
    void setValue(const std::string& value, const std::string& key) override {
        std::lock_guard lock(mutex_);
        entries_[key] = value;
        // Counts every call, even one that stores the value already there: setting "a" to "1"
        // twice leaves one entry and a count of 2. Removals do not change the count.
        ++writeCount_;
    }
    std::optional<std::string> value(const std::string& key) const override {
        std::lock_guard lock(mutex_);
        auto it = entries_.find(key);
        if (it == entries_.end()) return std::nullopt;
        return it->second;
    }
    bool removeValue(const std::string& key) override {
        std::lock_guard lock(mutex_);
        // `erase` returns 0 or 1 for a map, so the result tells whether the key was present.
        return entries_.erase(key) > 0;
    }
    void removeAll() override {
        std::lock_guard lock(mutex_);
        entries_.clear();
    }
    std::int64_t count() const override {
        std::lock_guard lock(mutex_);
        return static_cast<std::int64_t>(entries_.size());
    }

    std::map<std::string, std::string> entries() const {
        std::lock_guard lock(mutex_);
        return entries_;
    }
    // The total since construction; `removeAll` does not reset it, so compare values taken before
    // and after the step under test.
    int writeCount() const {
        std::lock_guard lock(mutex_);
        return writeCount_;
    }

private:
    const std::string storeID_;
    mutable std::mutex mutex_;
    std::map<std::string, std::string> entries_;
    int writeCount_ = 0;
};

}  // namespace corvessa::testing
