/*
 * Boots a worker around a given store and fills that store with rows. The constructor loads the
 * fixture, makes an environment with three plugins and bootstraps it with the fixture's manifest
 * and providers. putRows works on the store alone, needs no worker and turns the store's callback
 * into a blocking call.
 */
#include "TestSupport/Worker/FixtureRecordWorker.h"

#include "Corvessa/Console/JSLoggerPlugin.h"
#include "TestSupport/Worker/FixtureModulePlugin.h"
#include "TestSupport/Worker/WorkerFixture.h"

#include <chrono>
#include <future>
#include <stdexcept>

namespace testsupport {

FixtureRecordWorker::FixtureRecordWorker(std::shared_ptr<dastrel::SQLiteStore> store) {
    const auto fixture = WorkerFixture::load();
    std::vector<std::shared_ptr<outside::cumulex::Plugin>> plugins{
        std::make_shared<FixtureModulePlugin>(fixture.app()), std::make_shared<corvessa::JSLoggerPlugin>(),
        std::move(store)};
    environment_ = corvessa::WorkerEnvironment::make(*platform::foundation::URL::fromString("https://example.test/"),
                                                     plugins, {}, {}, corvessa::WorkerEnvironmentState::startingState(),
                                                     nullptr, nullptr, false);
    environment_->bootstrap("worker", fixture.manifest(), fixture.resourceProvider(), fixture.moduleProvider());
}

// The id is appended unchanged: "001" gives "UiApi::RecordRepresentation:001".
std::string FixtureRecordWorker::recordKey(const std::string& recordId) { return "UiApi::RecordRepresentation:" + recordId; }

std::string FixtureRecordWorker::objectInfoKey(const std::string& apiName) {
    return "UiApi::ObjectInfoRepresentation:" + apiName;
}

void FixtureRecordWorker::putRows(dastrel::SQLiteStore& store, const std::vector<std::pair<std::string, std::string>>& rows) {
    dastrel::SQLiteUpsert upsert{"dastrel_data", "key", {"key"}, {"key", "data"}, {}, {}};
    for (const auto& [key, data] : rows) {
        // The values follow the order of the column list above, key before data.
        upsert.rows.push_back({dastrel::SQLiteValue::string(key), dastrel::SQLiteValue::string(data)});
    }
    // Shared with the callback, which may still run after the wait below has given up and this
    // function has returned.
    auto stored = std::make_shared<std::promise<std::optional<std::string>>>();
    auto future = stored->get_future();
    store.batchOperations({dastrel::SQLiteOperation(std::move(upsert))},
                          [stored](const std::optional<std::string>& error) { stored->set_value(error); });
    // Giving up does not withdraw the operation, so the rows may still be stored after this
    // throws.
    if (future.wait_for(std::chrono::seconds(30)) != std::future_status::ready) {
        throw std::runtime_error("the store did not take the rows in time");
    }
    if (auto error = future.get()) throw std::runtime_error(*error);
}

}  // namespace testsupport
