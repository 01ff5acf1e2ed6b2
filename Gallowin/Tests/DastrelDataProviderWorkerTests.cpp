// The record data provider through the real fixture worker and an encrypted file store: a record, an
// object description and a list query answered from the store, and a description the store lacks.
#include "Dastrel/Sources/SqliteStore/SQLiteStore.h"
#include "Gallowin/Domain/Service/DastrelDataProvider.h"
#include "TestSupport/WorkerServicesManager.h"
#include "Ravensel/Providers/Parsers/ObjectListGraphQLParser.h"
#include "TestSupport/ContractDoubles/TemporaryDataRoot.h"
#include "TestSupport/Worker/FixtureRecordWorker.h"

#include <gtest/gtest.h>

#include <chrono>
#include <future>

namespace gallowin {
namespace {

using ravensel::RavenselCachePolicy;

// Runs `operation` with a completion and waits (at most 30 s) for its result.
template <class T, class Operation>
platform::foundation::Result<T> awaitResult(Operation operation) {
    // The promise is held by a shared pointer because a promise can only be moved, while the
    // completion that captures it may be copied. It also keeps the promise alive for an answer
    // that comes after the wait below has given up and this frame is gone.
    auto answered = std::make_shared<std::promise<platform::foundation::Result<T>>>();
    auto future = answered->get_future();
    operation([answered](platform::foundation::Result<T> result) { answered->set_value(std::move(result)); });
    // The wait runs on the test's own thread, so a completion that never comes ends as a failed
    // result instead of a hanging test. An operation must complete at most once, since a second
    // set_value on the same promise throws.
    if (future.wait_for(std::chrono::seconds(30)) != std::future_status::ready) {
        return platform::foundation::Result<T>::failure(
            platform::foundation::makeError(platform::foundation::GenericError("no answer in time")));
    }
    return future.get();
}

// The arguments are pasted into the JSON as they are, so a caller passes text that is already
// JSON-escaped. Only Rating carries a display value; Name has null there.
std::string account(const std::string& id, const std::string& name, const std::string& rating) {
    return R"({"id":")" + id + R"(","apiName":"Account","fields":{"Name":{"value":")" + name +
           R"(","displayValue":null},"Rating":{"value":")" + rating + R"(","displayValue":")" + rating + R"("}}})";
}

TEST(DastrelDataProviderWorkerTest, RecordObjectInfoAndListQueryAnswerFromTheEncryptedStore) {
    testsupport::TemporaryDataRoot root("gallowin-provider-");
    auto store = dastrel::SQLiteStore::open({root.path(), dastrel::SQLiteStore::EncryptionOption::key([](auto) {
                                                 return platform::foundation::Data(32, '\x3C');
                                             })});
    using Worker = testsupport::FixtureRecordWorker;
    // The rows are chosen so that the list query has something to leave out: 001C has another
    // rating, and 003A has the rating Hot but is a Contact. The name of 001B reaches the JSON as
    // Zenith \"Ltd\" and must come back with plain quotes.
    Worker::putRows(
        *store,
        {{Worker::recordKey("001A"), account("001A", "Acme", "Hot")},
         {Worker::recordKey("001B"), account("001B", "Zenith \\\"Ltd\\\"", "Hot")},
         {Worker::recordKey("001C"), account("001C", "Blue", "Cold")},
         {Worker::recordKey("003A"), R"({"id":"003A","apiName":"Contact","fields":{"Rating":{"value":"Hot"}}})"},
         {Worker::objectInfoKey("Account"),
          R"({"apiName":"Account","label":"Account","labelPlural":"Accounts","themeInfo":{"color":"7F8DE1","iconUrl":"https://x/a.png"}})"}});
    Worker worker(store);
    auto provider = std::make_shared<DastrelDataProvider>();
    provider->configureWithService(std::make_shared<testsupport::WorkerServicesManager>(worker.dataService()));

    // Only Name is asked for, yet the stored Rating comes back too. The keys carry the object's
    // name in front, as in Account.Name.
    auto record = awaitResult<ravensel::RecordRepresentation>([&](auto done) {
        provider->record("Account", "001B", {"Name"}, RavenselCachePolicy::cacheOnly, std::nullopt, done);
    });
    ASSERT_TRUE(record.isSuccess()) << record.error()->description();
    EXPECT_EQ(record.value().fields(),
              (kestrimo::FreeJSONObject{{"Account.Name", "Zenith \"Ltd\""}, {"Account.Rating", "Hot"}}));

    auto info = awaitResult<ravensel::ObjectRepresentation>(
        [&](auto done) { provider->objectInfo("Account", RavenselCachePolicy::cacheOnly, std::nullopt, done); });
    ASSERT_TRUE(info.isSuccess()) << info.error()->description();
    EXPECT_EQ(info.value().labelPlural(), "Accounts");
    EXPECT_EQ(info.value().theme().iconUrl(), "https://x/a.png");

    // The store has a Contact record but no Contact description, so under cacheOnly this must fail
    // rather than derive something from the record.
    auto missing = awaitResult<ravensel::ObjectRepresentation>(
        [&](auto done) { provider->objectInfo("Contact", RavenselCachePolicy::cacheOnly, std::nullopt, done); });
    ASSERT_TRUE(missing.isFailure());
    EXPECT_EQ(missing.error()->description(), "executeAdapter error - Object info not cached");

    // The same field map goes into the query and later into the parser, so the two must agree on
    // which fields a row has.
    const std::map<std::string, std::string> fields{{"Name", "StringValue"}, {"Rating", "PicklistValue"}};
    ravensel::QueryData query{"Account", fields, 10,
                              std::vector<std::map<std::string, std::string>>{{{"Name", "DESC"}}},
                              kestrimo::FreeJSONObject{{"Rating", "Hot"}}};
    auto list = awaitResult<kestrimo::FreeJSONObject>(
        [&](auto done) { provider->query(query, RavenselCachePolicy::cacheAndNetwork, std::nullopt, done); });
    ASSERT_TRUE(list.isSuccess()) << list.error()->description();
    auto rows = ravensel::ObjectListGraphQLParser().parseResponse(list.value(), fields);
    ASSERT_TRUE(rows);
    std::vector<std::pair<std::string, kestrimo::FreeJSONObject>> got;
    for (const auto& row : *rows) got.emplace_back(row.id, row.fields);
    // The comparison is of an ordered vector, so it checks the sort as well: Name descending puts
    // Zenith (001B) before Acme (001A). Field keys have no object prefix here, unlike those of the
    // single record.
    EXPECT_EQ(got, (std::vector<std::pair<std::string, kestrimo::FreeJSONObject>>{
                       {"001B", {{"Name", "Zenith \"Ltd\""}, {"Rating", "Hot"}}},
                       {"001A", {{"Name", "Acme"}, {"Rating", "Hot"}}}}));
}

}  // namespace
}  // namespace gallowin
