/*
 * Keeps blobs in a map and counts the traffic, with one mutex guarding the entries, the counters
 * and the refusal rules. Saves and seeds signal a condition variable, on which the two waiting
 * methods recheck their own conditions.
 */
#include "TestSupport/ContractDoubles/InMemoryCache.h"

#include <chrono>
#include <utility>

namespace testsupport {

bool InMemoryCache::save(const platform::foundation::Data& data, const std::string& key) {
    std::lock_guard lock(mutex_);
    ++saves_;
    // Waiters wake for refused saves too. They cannot recheck until the mutex is released, so an
    // accepted blob is already stored by then.
    changed_.notify_all();
    // The predicate is tested for being set first, since calling an empty std::function throws.
    if (refusedKeys_.count(key) || (saveFailure_ && saveFailure_(key))) return false;
    entries_[key] = data;
    return true;
}

std::optional<platform::foundation::Data> InMemoryCache::load(const std::string& key) {
    std::lock_guard lock(mutex_);
    // Misses count as well.
    ++loads_;
    auto it = entries_.find(key);
    if (it == entries_.end()) return std::nullopt;
    return it->second;
}

bool InMemoryCache::remove(const std::string& key) {
    std::lock_guard lock(mutex_);
    return entries_.erase(key) > 0;
}

void InMemoryCache::clear() {
    std::lock_guard lock(mutex_);
    entries_.clear();
}

void InMemoryCache::seed(const std::string& key, const platform::foundation::Data& data) {
    std::lock_guard lock(mutex_);
    entries_[key] = data;
    changed_.notify_all();
}

void InMemoryCache::refuse(const std::string& key) {
    std::lock_guard lock(mutex_);
    // A blob already stored under the key stays loadable; only saves are affected.
    refusedKeys_.insert(key);
}

void InMemoryCache::setSaveFailure(SaveFailure failure) {
    std::lock_guard lock(mutex_);
    saveFailure_ = std::move(failure);
}

int InMemoryCache::saves() const {
    std::lock_guard lock(mutex_);
    return saves_;
}

int InMemoryCache::loads() const {
    std::lock_guard lock(mutex_);
    return loads_;
}

std::size_t InMemoryCache::size() const {
    std::lock_guard lock(mutex_);
    return entries_.size();
}

std::set<std::string> InMemoryCache::keys() const {
    std::lock_guard lock(mutex_);
    std::set<std::string> keys;
    for (const auto& entry : entries_) keys.insert(entry.first);
    return keys;
}

std::map<std::string, platform::foundation::Data> InMemoryCache::entries() const {
    std::lock_guard lock(mutex_);
    return entries_;
}

bool InMemoryCache::waitForSaves(int count) {
    std::unique_lock lock(mutex_);
    // The count runs from construction and clear() does not reset it, so earlier saves can satisfy
    // the wait at once.
    return changed_.wait_for(lock, std::chrono::seconds(10), [&] { return saves_ >= count; });
}

bool InMemoryCache::waitForKey(const std::string& key) {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, std::chrono::seconds(10), [&] { return entries_.count(key) > 0; });
}

}  // namespace testsupport
