// Shared pieces of the record browsing tests: a REST provider answering from a table, an encrypted store
// file with the three soups, and log readers.
#pragma once

#include "Outside/QuorvaneSDK/QVVaultlyn.h"
#include "Outside/QuorvaneSDK/RestClientError.h"
#include "Platform/Dispatch/MainQueue.h"
#include "Platform/Foundation/JSON.h"
#include "Tarvelle/Sources/AppLogger.h"
#include "Tarvelle/Sources/Protocols/RestProviderProtocol.h"
#include "Tarvelle/Sources/Providers/VaultlynProvider.h"
#include "TestSupport/MainQueueWait.h"

#include <chrono>
#include <filesystem>
#include <map>
#include <mutex>
#include <random>
#include <string>
#include <vector>

namespace tarvelle::testing {

// Answers each GET from its table (a missing path fails in transport), at once on the caller's thread.
class TableRestProvider : public RestProviderProtocol {
public:
    // One recorded GET. The optional keeps "no query parameters" apart from an empty map, and a
    // test on the object type list compares it with nullopt.
    struct Request {
        std::string path;
        std::optional<std::map<std::string, std::string>> queryParams;
    };

    // Sets a status 200 answer for the path. A second call for the same path replaces whatever was
    // there, a failure included, so a test can let a fetch fail first and succeed later with the
    // same provider.
    void answer(const std::string& path, std::string body) {
        std::lock_guard lock(mutex_);
        answers_.insert_or_assign(path, platform::foundation::Result<outside::quorvanesdk::RestResponse>::success(
                                            outside::quorvanesdk::RestResponse(std::move(body), okResponse())));
    }
    // Makes the path answer with an HTTP error that carries the status and the body. This differs
    // from a path with no entry, which fails in transport and has neither.
    void fail(const std::string& path, int status, std::string body) {
        std::lock_guard lock(mutex_);
        answers_.insert_or_assign(
            path, platform::foundation::Result<outside::quorvanesdk::RestResponse>::failure(
                      platform::foundation::makeError(outside::quorvanesdk::RestClientError::httpStatus(
                          platform::foundation::HTTPURLResponse(url(), status, {}), std::move(body)))));
    }
    // Returns a copy taken under the lock, so the caller can go through it while further requests
    // are being recorded.
    std::vector<Request> requests() const {
        std::lock_guard lock(mutex_);
        return requests_;
    }

    // Records the request before looking for an answer, so requests that fail are listed as well.
    void publisherForGetRequest(const std::string& path,
                                const std::optional<std::map<std::string, std::string>>& queryParams,
                                Completion completion) override {
        std::optional<platform::foundation::Result<outside::quorvanesdk::RestResponse>> answer;
        {
            std::lock_guard lock(mutex_);
            requests_.push_back(Request{path, queryParams});
            // The answer is copied, not moved out of the table, so the same path can be asked
            // again and gives the same result.
            if (const auto found = answers_.find(path); found != answers_.end()) answer = found->second;
        }
        // The text "offline" reaches the model's log as "The request failed: offline", which a
        // test compares word for word.
        if (!answer) {
            answer = platform::foundation::Result<outside::quorvanesdk::RestResponse>::failure(
                platform::foundation::makeError(outside::quorvanesdk::RestClientError::transport(
                    std::make_shared<platform::foundation::GenericError>("offline"))));
        }
        // Called after the lock is released: the completion may start another request or read
        // requests(), and locking this non-recursive mutex twice on one thread would be an error.
        completion(std::move(*answer));
    }

private:
    static platform::foundation::URL url() { return platform::foundation::URL::fromString("https://org.example/").value(); }
    static platform::foundation::HTTPURLResponse okResponse() { return platform::foundation::HTTPURLResponse(url(), 200, {}); }

    // Mutable so that requests() can lock it while const.
    mutable std::mutex mutex_;
    std::map<std::string, platform::foundation::Result<outside::quorvanesdk::RestResponse>> answers_;
    std::vector<Request> requests_;
};

// The store provider over a real store, answering each query at once on the caller's thread, so screens
// settle with the main queue alone.
class ImmediateStoreProvider : public VaultlynProvider {
public:
    using VaultlynProvider::VaultlynProvider;

    std::optional<SmartSqlPublisher> publisherForSmartSql(const std::string& smartSql,
                                                          const std::vector<std::string>& arguments) override {
        // Without a store there is no publisher at all, which the caller must tell apart from a
        // publisher that reports a failure.
        if (!store) return std::nullopt;
        std::vector<platform::foundation::JSON> bound(arguments.begin(), arguments.end());
        // The query runs when the returned function is called, not when it is made. The closure
        // holds its own reference to the store and its own copies of the text and arguments, so it
        // doesn't depend on this provider still existing.
        return [store = store, smartSql, bound](Completion completion) {
            try {
                completion(platform::foundation::Result<Rows>::success(store->query(smartSql, bound)));
            } catch (const platform::foundation::Error& error) {
                // Passes on only the description of the store's error, wrapped in a generic one.
                completion(platform::foundation::Result<Rows>::failure(
                    std::make_shared<platform::foundation::GenericError>(error.description())));
            }
        };
    }
};

// An encrypted store file with the soups "KObjects", "Records" and "QuickActions", removed at the end.
class StoreFile {
public:
    StoreFile() {
        std::random_device random;
        // The random number keeps store files of different fixtures and of parallel test runs in
        // separate folders.
        folder_ = std::filesystem::temp_directory_path() / ("kobjects-" + std::to_string(random()));
        std::filesystem::create_directories(folder_);
        store = outside::quorvanesdk::QVVaultlyn::open(folder_ / "store.db", std::string(32, '\x2a'));
        // The first path of each soup is also the key the tests upsert by: "name" here, "id" in
        // the other two.
        store->registerSoup("KObjects", {"name", "label"});
        store->registerSoup("Records", {"id", "type", "name"});
        store->registerSoup("QuickActions", {"id", "objectType", "labelLower"});
    }
    ~StoreFile() {
        // Gives up this handle before the folder is deleted, so the file isn't held open from
        // here. Providers share ownership of the store, so a model that uses one should be gone by
        // then; fixtures declare the model after the StoreFile for that reason.
        store.reset();
        std::filesystem::remove_all(folder_);
    }
    // A copy would delete the same folder a second time, and while the first object still uses it.
    StoreFile(const StoreFile&) = delete;
    StoreFile& operator=(const StoreFile&) = delete;

    // Each call makes a new provider, but all of them share the one store, so models built from
    // separate calls see each other's rows.
    std::shared_ptr<VaultlynProvider> provider() const { return std::make_shared<VaultlynProvider>(store); }
    std::shared_ptr<VaultlynProvider> immediateProvider() const {
        return std::make_shared<ImmediateStoreProvider>(store);
    }
    // Reads the store directly, past any provider, so a test sees what was written and not what a
    // model publishes.
    outside::quorvanesdk::QVVaultlyn::Rows rows(const std::string& smartSql) const { return store->query(smartSql, {}); }

    std::shared_ptr<outside::quorvanesdk::QVVaultlyn> store;

private:
    std::filesystem::path folder_;
};

// The messages logged (without the "[type] " prefix) of one type, oldest first.
inline std::vector<std::string> loggedMessages(const std::string& type) {
    std::vector<std::string> messages;
    // The closing bracket and the space are part of the prefix, so a type that merely begins with
    // the same letters as another doesn't match it.
    const std::string prefix = "[" + type + "] ";
    for (const auto& entry : AppLogger::logger()->entries()) {
        if (entry.message.starts_with(prefix)) messages.push_back(entry.message.substr(prefix.size()));
    }
    return messages;
}

inline bool logged(const std::string& type, const std::string& message) {
    // The whole message has to be equal; a part of it doesn't count.
    const auto messages = loggedMessages(type);
    return std::find(messages.begin(), messages.end(), message) != messages.end();
}

// Drains the main queue until `done()` holds (store answers come from a global queue).
inline void drainUntil(const std::function<bool()>& done, const std::string& what) {
    testsupport::drainMainUntil(done, std::chrono::seconds(10), what);
}

}  // namespace tarvelle::testing
