// Fakes for the network plugin tests: a binary store in memory and an adapter that records requests
// and lets the test answer them.
#pragma once

#include "Dastrel/Sources/CumulexPluginDastrel/Binary/BinaryStore.h"
#include "Dastrel/Sources/CumulexPluginDastrel/NetworkAdapter/NetworkAdapter.h"

#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace dastrel::testing {

class InMemoryBinaryStore : public BinaryStore {
public:
    // Seeds the store under a URI the test picks, replacing any earlier bytes there, so that
    // cachedBinary finds data that never went through storeBinary.
    void put(const std::string& uri, platform::foundation::Data bytes) {
        std::lock_guard lock(mutex_);
        items_[uri] = std::move(bytes);
    }

    std::string storeBinary(const platform::foundation::Data& data, const std::string&, std::uint64_t) override {
        std::lock_guard lock(mutex_);
        auto uri = "https://dastrelbinarystore/" + std::to_string(items_.size());
        items_[uri] = data;
        return uri;
    }
    // Fails on the caller's thread before returning, without holding the mutex, so the completion
    // may call back into the store.
    void cacheBinary(const platform::foundation::URL&, std::int64_t, CacheCompletion completion) override {
        completion(platform::foundation::Result<std::string>::failure(
            platform::foundation::makeError(platform::foundation::GenericError("not downloadable"))));
    }
    void updateUrl(const std::string&, const std::string&, std::int64_t) override {}
    // The bytes are copied out under the lock, so a later put or removeBinary does not affect what
    // the caller holds.
    std::optional<platform::foundation::Data> cachedBinary(const std::string& uri) override {
        std::lock_guard lock(mutex_);
        auto it = items_.find(uri);
        if (it == items_.end()) return std::nullopt;
        return it->second;
    }
    bool removeBinary(const std::string& uri) override {
        std::lock_guard lock(mutex_);
        return items_.erase(uri) > 0;
    }

private:
    std::mutex mutex_;
    std::map<std::string, platform::foundation::Data> items_;
};

// Keeps every request with its callbacks; tokens are "token-1", "token-2", ...
class RecordingNetworkAdapter : public NetworkAdapter {
public:
    struct Sent {
        Request request;
        ResponseHandler onResponse;
        ErrorHandler onError;
    };

    // The token's number is the count after the push: the request at index 0 gets "token-1", the
    // one at index 1 "token-2". Neither callback runs here.
    std::string sendRequest(const Request& request, ResponseHandler onResponse, ErrorHandler onError) override {
        std::lock_guard lock(mutex_);
        sent_.push_back({request, std::move(onResponse), std::move(onError)});
        return "token-" + std::to_string(sent_.size());
    }
    // Only notes the token. The request stays in sent_, so indices stay stable and a test can
    // still answer it after the cancel.
    void cancelRequest(const std::string& token) override {
        std::lock_guard lock(mutex_);
        cancelled_.push_back(token);
    }

    // Returns a copy, so the test runs a callback with the mutex released and that callback may
    // send another request without deadlock. An index past the end throws std::out_of_range.
    Sent sent(std::size_t index) const {
        std::lock_guard lock(mutex_);
        return sent_.at(index);
    }
    std::size_t sentCount() const {
        std::lock_guard lock(mutex_);
        return sent_.size();
    }
    std::vector<std::string> cancelled() const {
        std::lock_guard lock(mutex_);
        return cancelled_;
    }

private:
    mutable std::mutex mutex_;
    std::vector<Sent> sent_;
    std::vector<std::string> cancelled_;
};

}  // namespace dastrel::testing
