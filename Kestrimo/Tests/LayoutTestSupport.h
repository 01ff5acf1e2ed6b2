// Test doubles for the layout provider's collaborators: a scripted network that answers by request
// path, an in-memory cache, a recording logger, and a helper that waits for a single completion.
#pragma once

#include "Kestrimo/Service/UEMProviding.h"
#include "Platform/Foundation/Error.h"
#include "Tessaline/Cache.h"
#include "Tessaline/Logger.h"
#include "Tessaline/Network.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace kestrimo::testing {

// Answers each request from the answer scripted for its path (percent-encoded, without the query),
// inline on the calling thread; an unscripted path fails with a transport error.
class ScriptedNetwork : public tessaline::Network {
public:
    struct Answer {
        std::optional<platform::foundation::Data> data;
        platform::foundation::ErrorPtr error;
    };

    void answer(const std::string& path, std::optional<platform::foundation::Data> data,
                platform::foundation::ErrorPtr error = nullptr) {
        std::lock_guard lock(mutex_);
        answers_[path] = Answer{std::move(data), std::move(error)};
    }

    std::vector<tessaline::NetRequest> requests() const {
        std::lock_guard lock(mutex_);
        return requests_;
    }
    std::vector<std::string> paths() const {
        std::vector<std::string> result;
        for (const auto& request : requests()) result.push_back(request.baseRequest.url().percentEncodedPath());
        return result;
    }

    void sendRequest(const tessaline::NetRequest& request, SendRequestCompletion completion) override {
        Answer answer{std::nullopt, platform::foundation::makeError(platform::foundation::GenericError("offline"))};
        {
            std::lock_guard lock(mutex_);
            requests_.push_back(request);
            auto it = answers_.find(request.baseRequest.url().percentEncodedPath());
            if (it != answers_.end()) answer = it->second;
        }
        completion(answer.data, answer.error, std::nullopt);
    }
    void performNetworkRequest(const tessaline::NetworkRequest&, PerformRequestCompletion completion) override {
        completion(std::nullopt, platform::foundation::makeError(platform::foundation::GenericError("unsupported")));
    }

private:
    mutable std::mutex mutex_;
    std::map<std::string, Answer> answers_;
    std::vector<tessaline::NetRequest> requests_;
};

class MemoryCache : public tessaline::Cache {
public:
    bool save(const platform::foundation::Data& data, const std::string& key) override {
        std::lock_guard lock(mutex_);
        entries_[key] = data;
        ++saves_;
        changed_.notify_all();
        return true;
    }
    std::optional<platform::foundation::Data> load(const std::string& key) override {
        std::lock_guard lock(mutex_);
        ++loads_;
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
    int saves() const {
        std::lock_guard lock(mutex_);
        return saves_;
    }
    int loads() const {
        std::lock_guard lock(mutex_);
        return loads_;
    }
    // Waits (bounded, as a safety net) until `count` saves have happened in all.
    bool waitForSaves(int count) {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, std::chrono::seconds(10), [&] { return saves_ >= count; });
    }

private:
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    std::map<std::string, platform::foundation::Data> entries_;
    int saves_ = 0;
    int loads_ = 0;
};

class RecordingLogger : public tessaline::Logger {
public:
    void log(const std::string& message, tessaline::LogLevel level) override {
        std::lock_guard lock(mutex_);
        entries_.emplace_back(message, level);
        changed_.notify_all();
    }
    std::vector<std::pair<std::string, tessaline::LogLevel>> entries() const {
        std::lock_guard lock(mutex_);
        return entries_;
    }
    // Waits (bounded, as a safety net) until `count` messages have been logged.
    bool waitForEntries(std::size_t count) {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, std::chrono::seconds(10), [&] { return entries_.size() >= count; });
    }

private:
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<std::pair<std::string, tessaline::LogLevel>> entries_;
};

// Collects the completions of one request; `wait` returns the first result once it has arrived.
template <class T>
class Completion {
public:
    std::function<void(T)> callback() {
        return [this](T result) {
            std::lock_guard lock(mutex_);
            if (!result_) result_.emplace(std::move(result));
            ++calls_;
            changed_.notify_all();
        };
    }
    bool arrived() const {
        std::lock_guard lock(mutex_);
        return result_.has_value();
    }
    int calls() const {
        std::lock_guard lock(mutex_);
        return calls_;
    }
    const T& wait() {
        std::unique_lock lock(mutex_);
        changed_.wait_for(lock, std::chrono::seconds(20), [&] { return result_.has_value(); });
        if (!result_) throw std::runtime_error("no completion within 20 s");
        return *result_;
    }

private:
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    std::optional<T> result_;
    int calls_ = 0;
};

// The KestrimoError kind of a failed result's error; nothing when it is another error.
inline std::optional<KestrimoError::Kind> kestrimoKind(const platform::foundation::ErrorPtr& error) {
    if (const auto* kestrimoError = asKestrimoError(error)) return kestrimoError->kind();
    return std::nullopt;
}

}  // namespace kestrimo::testing
