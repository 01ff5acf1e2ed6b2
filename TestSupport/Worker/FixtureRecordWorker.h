// The fixture application's record worker booted over a given record store: the worker's
// "DastrelSqliteStore" is that store, beside the fixture's module plugin and the script logger; it has
// no network adapter, so its adapters answer from the store. Tests and benchmarks put rows into the
// store with putRows and ask the worker through its data service.
//
// Thread safety: construct and destroy on one thread; the data service accepts calls from any thread.
#pragma once

#include "Corvessa/Worker/WorkerEnvironment.h"
#include "Dastrel/Sources/Core/DataServiceProtocol.h"
#include "Dastrel/Sources/SqliteStore/SQLiteStore.h"

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace testsupport {

class FixtureRecordWorker {
public:
    // Boots the worker at once; its data service records calls until the worker is ready and then
    // replays them. Throws std::runtime_error when the fixture cannot be loaded.
    explicit FixtureRecordWorker(std::shared_ptr<dastrel::SQLiteStore> store);
    FixtureRecordWorker(const FixtureRecordWorker&) = delete;
    FixtureRecordWorker& operator=(const FixtureRecordWorker&) = delete;

    std::shared_ptr<dastrel::DataServiceProtocol> dataService() const { return environment_->dataService(); }
    const std::shared_ptr<corvessa::WorkerEnvironment>& environment() const { return environment_; }

    // The key under which the worker keeps the record `recordId`, and the one of an object description.
    static std::string recordKey(const std::string& recordId);
    static std::string objectInfoKey(const std::string& apiName);

    // Writes (key, data) rows into "dastrel_data", replacing rows of the same key, and waits until they
    // are stored (at most 30 s). Throws std::runtime_error with the store's error text on failure.
    static void putRows(dastrel::SQLiteStore& store, const std::vector<std::pair<std::string, std::string>>& rows);

private:
    std::shared_ptr<corvessa::WorkerEnvironment> environment_;
};

}  // namespace testsupport
