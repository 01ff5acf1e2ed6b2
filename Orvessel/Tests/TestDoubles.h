// Small in-memory stand-ins of the platform API's capabilities for the icon service tests, and a
// collector that waits (bounded) for completions that arrive on other threads.
#pragma once

#include "Orvessel/Classes/IconResponse.h"
#include "Tessaline/Cache.h"
#include "Tessaline/Instrumentation.h"
#include "Tessaline/Logger.h"
#include "Tessaline/Network.h"

#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace orvessel::testing {

// An in-memory cache for tests: entries stay until removed or cleared, and saving under an
// existing key replaces its data. One mutex guards the map, so code under test may call it from
// several threads.
class MemoryCache : public tessaline::Cache {
public:
    bool save(const platform::foundation::Data& data, const std::string& key) override {
        std::lock_guard lock(mutex_);
        entries_[key] = data;
        return true;
    }
    // The result is built before the lock is released, so a later save or clear cannot disturb it.
    // A missing key gives nullopt, which differs from an entry holding empty data.
    std::optional<platform::foundation::Data> load(const std::string& key) override {
        std::lock_guard lock(mutex_);
        auto it = entries_.find(key);
        if (it == entries_.end()) return std::nullopt;
        return it->second;
    }
    bool remove(const std::string& key) override {
        std::lock_guard lock(mutex_);
        return entries_.erase(key) > 0;
    }
    void clear() override {
        std::lock_guard lock(mutex_);
        entries_.clear();
    }
    std::size_t size() const {
        std::lock_guard lock(mutex_);
        return entries_.size();
    }

private:
    mutable std::mutex mutex_;
    std::map<std::string, platform::foundation::Data> entries_;
};

class RecordingLogger : public tessaline::Logger {
public:
    void log(const std::string& message, tessaline::LogLevel level) override {
        std::lock_guard lock(mutex_);
        lines_.emplace_back(message, level);
    }
    std::vector<std::pair<std::string, tessaline::LogLevel>> lines() const {
        std::lock_guard lock(mutex_);
        return lines_;
    }
    bool contains(const std::string& prefix, tessaline::LogLevel level) const {
        std::lock_guard lock(mutex_);
        for (const auto& [message, lineLevel] : lines_) {
            // Searching backwards from position 0 can match only at the start: prefix "Fetch"
            // finds "Fetch failed" but not "Icon Fetch failed". An empty prefix matches any line
            // of that level.
            if (lineLevel == level && message.rfind(prefix, 0) == 0) return true;
        }
        return false;
    }

private:
    mutable std::mutex mutex_;
    std::vector<std::pair<std::string, tessaline::LogLevel>> lines_;
};

class NullInstrumentation : public tessaline::Instrumentation {
public:
    // Every transaction gets the same id, so tests cannot tell two of them apart by it.
    std::string startTransaction(const tessaline::InstrumentationEvent&) override { return "t"; }
    void stopTransaction(const std::string&) override {}
    void logEvent(const tessaline::InstrumentationEvent&) override {}
    void logEvent(const tessaline::InstrumentationEvent&, const std::optional<std::string>&) override {}
};

// Collects the responses of fetches; `waitFor` blocks (at most 10 s) until that many have arrived.
class Responses {
public:
    // The returned function captures this collector by pointer, so the collector must outlive
    // every fetch that may still complete.
    std::function<void(IconResponse)> completion() {
        return [this](IconResponse response) {
            std::lock_guard lock(mutex_);
            responses_.push_back(std::move(response));
            changed_.notify_all();
        };
    }
    bool waitFor(std::size_t count) {
        std::unique_lock lock(mutex_);
        // The condition is tested before sleeping, so responses that arrived earlier count and a
        // count of 0 returns true at once. A timeout returns false if too few have arrived.
        return changed_.wait_for(lock, std::chrono::seconds(10), [&] { return responses_.size() >= count; });
    }
    std::vector<IconResponse> all() const {
        std::lock_guard lock(mutex_);
        return responses_;
    }

private:
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<IconResponse> responses_;
};

}  // namespace orvessel::testing
