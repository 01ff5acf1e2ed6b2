// Helpers shared by the store tests: temporary folders, fixed key material, and waiting for answers that
// arrive on the store's callback queue.
#pragma once

#include "Dastrel/Sources/SqliteStore/SQLiteStore.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <future>
#include <random>
#include <string>

namespace dastrel::testing {

// A fresh folder under the system's temporary folder, removed when the object goes.
class TemporaryFolder {
public:
    // Only composes the path, temporary folder / "dastrel-<random number>" / name, and creates
    // nothing on disk. The random part sits in the parent, so the last component stays exactly the
    // name asked for.
    explicit TemporaryFolder(const std::string& name = "store folder") {
        std::random_device random;
        path_ = std::filesystem::temp_directory_path() / ("dastrel-" + std::to_string(random())) / name;
    }
    // Removes the parent, so the random folder goes along with the named one and all that a test
    // put in either.
    ~TemporaryFolder() { std::filesystem::remove_all(path_.parent_path()); }
    const std::filesystem::path& path() const { return path_; }
    std::filesystem::path databaseFile() const { return path_ / SQLiteConnection::kDatabaseFileName; }

private:
    std::filesystem::path path_;
};

// A file that cannot be opened gives an empty string, just as an empty file does.
inline std::string fileBytes(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The same 32 bytes on each call, so a store can be opened again with the key it was made with.
inline platform::foundation::Data testKey() { return std::string(32, '\x5A'); }
inline platform::foundation::Data testSalt(char fill = '\x11') { return std::string(16, fill); }

// Both closures hold their own copy and ignore their argument, so each request gets the same key
// and salt.
inline SQLiteStore::EncryptionOption keyAndSalt(platform::foundation::Data key, platform::foundation::Data salt) {
    return SQLiteStore::EncryptionOption::keyAndSalt([key](auto) { return key; }, [salt](auto) { return salt; });
}

template <class T>
T await(std::future<T>& future) {
    // ADD_FAILURE records the failure but lets the code run on, and there is no T to return, so
    // the throw is what leaves the test.
    if (future.wait_for(std::chrono::seconds(20)) != std::future_status::ready) {
        ADD_FAILURE() << "no answer from the store";
        throw std::runtime_error("timed out");
    }
    // get() empties the future, so each future can be awaited once.
    return future.get();
}

// Runs a query and waits for its answer: the result set, or the error text.
struct QueryAnswer {
    std::optional<SQLiteResultSet> result;
    std::optional<std::string> error;
};

inline QueryAnswer runQuery(SQLiteStore& store, const std::string& sql, std::vector<SQLiteValue> params = {}) {
    // Shared by both callbacks: an answer that comes after the timeout still finds a live promise.
    // Whichever callback runs settles it, and a second set_value would throw.
    auto promise = std::make_shared<std::promise<QueryAnswer>>();
    auto future = promise->get_future();
    store.query(
        sql, std::move(params),
        [promise](const SQLiteResultSet& result) {
            promise->set_value({result, {}});
        },
        [promise](const std::string& error) {
            promise->set_value({{}, error});
        });
    return await(future);
}

inline std::optional<std::string> runBatch(SQLiteStore& store, std::vector<SQLiteOperation> operations) {
    auto promise = std::make_shared<std::promise<std::optional<std::string>>>();
    auto future = promise->get_future();
    store.batchOperations(std::move(operations),
                          [promise](const std::optional<std::string>& error) { promise->set_value(error); });
    return await(future);
}

}  // namespace dastrel::testing
