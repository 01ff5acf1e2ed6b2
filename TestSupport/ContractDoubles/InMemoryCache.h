// A cache for tests that keeps its blobs in a map. A test can refuse saves (of chosen keys, or as a
// predicate says), count saves and loads, look at what is stored, and wait for saves made on other
// threads.
//
// Thread safety: may be used from any thread; every operation locks the cache's own mutex. The save
// predicate runs under that mutex, so it must not call the cache.
#pragma once

#include "Tessaline/Cache.h"

#include <condition_variable>
#include <cstddef>
#include <functional>
#include <map>
#include <mutex>
#include <set>
#include <string>

namespace testsupport {

class InMemoryCache : public tessaline::Cache {
public:
    using SaveFailure = std::function<bool(const std::string& key)>;

    // Counts the save; stores the blob and answers true unless the key is refused or the save predicate
    // answers true, in which case nothing changes and it answers false.
    bool save(const platform::foundation::Data& data, const std::string& key) override;
    // Counts the load.
    std::optional<platform::foundation::Data> load(const std::string& key) override;
    bool remove(const std::string& key) override;
    void clear() override;

    // Stores the blob under the key as if saved earlier: not counted, never refused.
    void seed(const std::string& key, const platform::foundation::Data& data);
    // Makes every later save of `key` fail.
    void refuse(const std::string& key);
    // Makes a later save fail whenever `failure` answers true for its key; an empty function fails none.
    void setSaveFailure(SaveFailure failure);

    // How many saves were asked for, stored or not.
    int saves() const;
    // How many loads were asked for.
    int loads() const;
    std::size_t size() const;
    std::set<std::string> keys() const;
    std::map<std::string, platform::foundation::Data> entries() const;

    // Wait (at most 10 s, as a safety net) until `count` saves have been asked for in all, or until
    // `key` holds a blob. Each returns whether that happened.
    bool waitForSaves(int count);
    bool waitForKey(const std::string& key);

private:
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    std::map<std::string, platform::foundation::Data> entries_;
    std::set<std::string> refusedKeys_;
    SaveFailure saveFailure_;
    int saves_ = 0;
    int loads_ = 0;
};

}  // namespace testsupport
