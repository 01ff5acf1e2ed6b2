/*
 * Checks the two services that download a whole list, of objects or of themes, and answer lookups
 * from a cached table. The tests drive load and lookup calls through blocking helpers, then
 * compare the answers with the request counts and log lines to tell a cached answer from a
 * downloaded one. Cache states turn on two stored things, the list and its download time, which
 * some tests change behind the service's back. Lookups differ in what they do without a stored
 * list: object lookups by id answer with empty pairs, while lookups by object name and theme
 * lookups download.
 */
#include "Hestrand/Classes/DataServices/FetchTimestamp.h"
#include "Hestrand/Classes/DataServices/KObjectsDataService.h"
#include "Hestrand/Classes/DataServices/ThemeDataService.h"
#include "Hestrand/Tests/MetadataTestSupport.h"

#include <gtest/gtest.h>

namespace hestrand {
namespace {

using platform::foundation::Result;
using tessaline::LogLevel;
using testing::await;
using testing::kKObjectsPath;
using testing::kThemePath;

constexpr const char* kQueryPath = "/services/data/v50.0/query";

using IdsAnswer = Result<std::map<std::string, KObjectsDataService::TypeAndInstance>>;
using NamesAnswer = Result<std::map<std::string, std::optional<KObject>>>;
using ThemesAnswer = Result<std::map<std::string, ThemeItem>>;

class KObjectsDataServiceTest : public testing::MetadataServerTest {
protected:
    // Each call gives a new service over the same fixture cache, so a test can end one service and
    // see what the next finds stored.
    std::shared_ptr<KObjectsDataService> makeService() {
        return KObjectsDataService::create(api(), kTimeout, sharedClock);
    }

    // An empty optional means that the load succeeded.
    std::optional<KObjectsDataServiceError> load(KObjectsDataService& service) {
        return await<std::optional<KObjectsDataServiceError>>([&](auto done) { service.loadKObjects(done); });
    }
    IdsAnswer ids(KObjectsDataService& service, std::vector<std::string> ids) {
        return await<IdsAnswer>([&](auto done) { service.kObjectsForIds(ids, done); });
    }
    NamesAnswer names(KObjectsDataService& service, std::vector<std::string> names) {
        return await<NamesAnswer>([&](auto done) { service.kObjectsForNames(names, done); });
    }
    // Gives null when the error is of another type. The pointer refers into the object that the
    // error owns, so it must not be used after the answer holding that error is gone.
    static const KObjectsDataServiceError* errorOf(const platform::foundation::ErrorPtr& error) {
        return dynamic_cast<const KObjectsDataServiceError*>(error.get());
    }
};

TEST_F(KObjectsDataServiceTest, CacheStateFollowsTheStoredListAndItsDownloadTime) {
    auto service = makeService();
    // A download time without a list must not count as a valid cache, so the state stays empty.
    cache->save(encodeFetchTimestamp(clock.now()), KObjectsDataService::kFetchTimestampKey);
    EXPECT_EQ(service->cacheState(), CacheState::empty);

    ASSERT_FALSE(load(*service));
    EXPECT_EQ(service->cacheState(), CacheState::valid);
    const auto downloaded = clock.now();
    struct Case {
        double offset;
        CacheState state;
    };
    // The limit itself is still valid and one second more is expired. The negative offset puts the
    // clock before the download: a distance beyond the timeout expires the list in that direction
    // too, so a clock set back cannot keep it valid indefinitely.
    for (const auto& c : {Case{kTimeout, CacheState::valid}, Case{kTimeout + 1, CacheState::expired},
                          Case{-(kTimeout + 1), CacheState::expired}}) {
        // Set from the download time rather than advanced, so the cases do not add up.
        clock.setNow(downloaded.addingSeconds(c.offset));
        EXPECT_EQ(service->cacheState(), c.state) << c.offset;
    }
    clock.setNow(downloaded);
    // The list is still stored but its age is unknown. That reads as expired, not empty.
    cache->remove(KObjectsDataService::kFetchTimestampKey);
    EXPECT_EQ(service->cacheState(), CacheState::expired);
}

TEST_F(KObjectsDataServiceTest, LoadDownloadsOnceAndAnswersAtOnceWhileValid) {
    auto service = makeService();
    ASSERT_FALSE(load(*service));
    EXPECT_EQ(requestCount(kKObjectsPath), 1u);
    EXPECT_EQ(logger->count("loadKObjects(completion:), fetch completed"), 1u);

    bool called = false;
    // With a valid list the completion runs before loadKObjects returns, so the flag can be
    // checked on the next line without waiting.
    service->loadKObjects([&](std::optional<KObjectsDataServiceError> error) { called = !error; });
    EXPECT_TRUE(called);
    EXPECT_EQ(requestCount(kKObjectsPath), 1u);
}

TEST_F(KObjectsDataServiceTest, IdsAnswerNothingBeforeADownloadWithoutSendingARequest) {
    auto service = makeService();
    auto answer = ids(*service, {"001000000000001AAA", "00B000000000001AAA"});
    ASSERT_TRUE(answer.isSuccess());
    // Both ids keep an entry with an empty pair, whereas the service on top leaves such ids out of
    // its answer. The list view id sends no query either, because without a stored list its type
    // is unknown.
    ASSERT_EQ(answer.value().size(), 2u);
    for (const auto& [id, pair] : answer.value()) EXPECT_FALSE(pair.type || pair.instance) << id;
    EXPECT_TRUE(server.requests().empty());
}

TEST_F(KObjectsDataServiceTest, IdsResolveTypesAndListViewInstances) {
    auto service = makeService();
    ASSERT_FALSE(load(*service));
    struct Case {
        std::string id;
        std::optional<std::string> type;
        std::optional<std::string> instance;
    };
    // An id is resolved through its prefix, and a 00B id needs a query as well to learn which
    // object it lists. The last two cases have an unknown prefix and an id shorter than a
    // three-character prefix; both must answer with an empty pair instead of failing the whole
    // call.
    const std::vector<Case> cases{
        {"001000000000001AAA", "Account", std::nullopt},
        {"003000000000001AAA", "Contact", std::nullopt},
        {"00B000000000001AAA", "ListView", "Account"},
        {"00B000000000003AAA", "ListView", std::nullopt},  // a list view without a type
        {"00B000000000404AAA", "ListView", std::nullopt},  // a list view the query does not find
        {"00B'quoted\\view", "ListView", "Opportunity"},
        {"zzz000000000001AAA", std::nullopt, std::nullopt},
        {"00", std::nullopt, std::nullopt},
    };
    std::vector<std::string> all;
    for (const auto& c : cases) all.push_back(c.id);
    auto answer = ids(*service, all);
    ASSERT_TRUE(answer.isSuccess());
    ASSERT_EQ(answer.value().size(), cases.size());
    for (const auto& c : cases) {
        const auto& pair = answer.value().at(c.id);
        // Reduces each optional object to its optional name, so a missing object and a wrong one
        // show up in the same comparison.
        EXPECT_EQ(pair.type ? std::optional(pair.type->name) : std::nullopt, c.type) << c.id;
        EXPECT_EQ(pair.instance ? std::optional(pair.instance->name) : std::nullopt, c.instance) << c.id;
    }

    bool sawEscaped = false;
    for (const auto& request : server.requests(kQueryPath)) {
        const auto query = request.queryValue("q").value_or("");
        // Finding the text at position 0 makes this a test of how the query starts.
        EXPECT_EQ(query.rfind("SELECT Id, KobjectType FROM ListView WHERE Id = '", 0), 0u) << query;
        // The id 00B'quoted\view must appear with a backslash before the quote and the backslash
        // doubled, so that it stays one string literal in the query.
        sawEscaped |= query.find(R"('00B\'quoted\\view')") != std::string::npos;
    }
    EXPECT_TRUE(sawEscaped);

    // A list view's type, and its absence, are answered from the cache the second time.
    const auto queries = requestCount(kQueryPath);
    ASSERT_TRUE(ids(*service, {"00B000000000001AAA", "00B000000000003AAA"}).isSuccess());
    EXPECT_EQ(requestCount(kQueryPath), queries);
}

TEST_F(KObjectsDataServiceTest, NamesMatchExactlyAndDownloadWhenNothingIsStored) {
    auto service = makeService();
    // Nothing has been loaded, so the lookup has to download. The name account differs from
    // Account only in case and finds nothing, but keeps its key with an empty value.
    auto answer = names(*service, {"Account", "account", "Gadget__c"});
    ASSERT_TRUE(answer.isSuccess());
    EXPECT_EQ(answer.value().at("Account")->labelPlural, "Accounts");
    EXPECT_FALSE(answer.value().at("account"));
    // Gadget__c has a description but no key prefix, so an object like it can be found by name
    // only.
    EXPECT_FALSE(answer.value().at("Gadget__c")->keyPrefix);
    // The number is left open because more than one of the three names may start a download.
    EXPECT_GE(requestCount(kKObjectsPath), 1u);

    auto empty = names(*service, {});
    ASSERT_TRUE(empty.isSuccess());
    EXPECT_TRUE(empty.value().empty());
    EXPECT_TRUE(ids(*service, {}).value().empty());
}

TEST_F(KObjectsDataServiceTest, FailedDownloadsFailTheLookupAndStoreNothing) {
    for (const auto& mode : {"serverError", "malformed", "expiredSession"}) {
        setMode(mode);
        // The log is cleared for each mode, so the two error lines counted below belong to this
        // load alone.
        logger->clear();
        auto service = makeService();
        auto error = load(*service);
        ASSERT_TRUE(error) << mode;
        EXPECT_EQ(error->kind(), KObjectsDataServiceError::Kind::other) << mode;
        EXPECT_EQ(logger->count("Hestrand: KObjectsDataServiceError: ", LogLevel::error), 2u) << mode;
        EXPECT_EQ(service->cacheState(), CacheState::empty) << mode;

        auto answer = names(*service, {"Account"});
        // A lookup that cannot download fails as a whole. An empty value would read as an unknown
        // name.
        ASSERT_TRUE(answer.isFailure()) << mode;
        ASSERT_TRUE(errorOf(answer.error())) << mode;
        EXPECT_EQ(errorOf(answer.error())->kind(), KObjectsDataServiceError::Kind::other) << mode;
    }
}

TEST_F(KObjectsDataServiceTest, PerItemRowsAreCutToTheNewest100WhenTheServiceGoes) {
    // 100 rows are exactly the limit and must all stay; 101 rows lose one.
    for (int count : {100, 101}) {
        cache->clear();
        {
            // The rows are written straight into the table, which is closed again before a service
            // opens it.
            tessaline::CacheTable table(
                cache,
                tessaline::Table::emptyWithKey(KObjectsDataService::kTableKey, tessaline::Table::MaxAge::sevenDays),
                clock);
            for (int i = 0; i < count; ++i) {
                // One second between rows gives each turn its own age, so which row is oldest is
                // well defined.
                clock.advanceSeconds(1);
                table.upsert(tessaline::CacheEntry(
                    "{}", {{"cacheEntryType", "kObject"}, {"name", "N" + std::to_string(i)}}, std::nullopt));
                // Each turn also adds a row for a whole list. These share one meta value yet stay
                // separate rows, which the final count relies on.
                table.upsert(tessaline::CacheEntry("[]", {{"cacheEntryType", "kObjects"}}, std::nullopt));
            }
        }
        // The service is created and destroyed in one statement; its end does the trimming, so the
        // table is opened only afterwards.
        makeService().reset();
        auto table = tessaline::CacheTable::open(cache, KObjectsDataService::kTableKey, clock);
        ASSERT_TRUE(table);
        auto kind = [&](const std::string& name) {
            return table->fetch(tessaline::Query::oldest(tessaline::Query::kAllRows, [name](const tessaline::Row& row) {
                return row.meta().at("cacheEntryType") == name;
            }));
        };
        const auto items = kind("kObject");
        EXPECT_EQ(items.size(), 100u) << count;
        // The rows come oldest first. With 101 rows, N0 to N100, N0 is removed and N1 leads; with
        // 100 rows N0 is still there.
        EXPECT_EQ(items.front().meta().at("name"), count == 101 ? "N1" : "N0");
        // The limit applies to the per-item rows only: the list rows keep their full number, even
        // 101.
        EXPECT_EQ(kind("kObjects").size(), static_cast<std::size_t>(count));
    }
}

class ThemeDataServiceTest : public testing::MetadataServerTest {
protected:
    std::shared_ptr<ThemeDataService> makeService() { return ThemeDataService::create(api(), kTimeout, sharedClock); }
    ThemesAnswer themes(ThemeDataService& service, std::vector<std::string> names) {
        return await<ThemesAnswer>([&](auto done) { service.themes(names, done); });
    }
};

TEST_F(ThemeDataServiceTest, LoadStoresTheListAndThenAnswersFromIt) {
    auto service = makeService();
    EXPECT_EQ(service->cacheState(), CacheState::empty);
    ASSERT_FALSE(await<std::optional<ThemeDataServiceError>>([&](auto done) { service->loadThemes(done); }));
    EXPECT_EQ(service->cacheState(), CacheState::valid);
    bool called = false;
    service->loadThemes([&](std::optional<ThemeDataServiceError> error) { called = !error; });
    EXPECT_TRUE(called);
    EXPECT_EQ(requestCount(kThemePath), 1u);

    auto answer = themes(*service, {"Account", "Task"});
    ASSERT_TRUE(answer.isSuccess());
    // A name without a theme has no key at all, unlike the object lookup by name, which keeps the
    // key with an empty value.
    EXPECT_EQ(answer.value().count("Task"), 0u);
    EXPECT_EQ(answer.value().at("Account").color("theme4"), "7F8DE1");
    EXPECT_EQ(answer.value().at("Account").smallIconUrl("theme4"), server.baseURL() + "icons/account_16.png");
    EXPECT_EQ(logger->count("save(_:), theme.name: Account"), 1u);
    EXPECT_EQ(logger->count("theme(for:), no theme was found for name: Task"), 1u);

    ASSERT_TRUE(themes(*service, {"Account"}).isSuccess());
    // The first lookup took Account from the list and saved it as a row of its own. The second
    // finds that row, which this log line shows.
    EXPECT_EQ(logger->count("cachedTheme(for:), name: Account, was retrieved from cache"), 1u);
    EXPECT_EQ(requestCount(kThemePath), 1u);
}

TEST_F(ThemeDataServiceTest, EveryNameWithoutAStoredListDownloads) {
    auto service = makeService();
    auto answer = themes(*service, {"Account", "Contact", "Nothing"});
    ASSERT_TRUE(answer.isSuccess());
    EXPECT_EQ(answer.value().size(), 2u);
    // With no stored list each name starts its own download, so three names send three requests,
    // including the one that has no theme.
    EXPECT_EQ(requestCount(kThemePath), 3u);
    EXPECT_EQ(logger->count("theme(for:), no theme was found"), 0u);
    EXPECT_TRUE(themes(*service, {}).value().empty());
}

TEST_F(ThemeDataServiceTest, UndecodableThemeRowFallsBackToTheList) {
    auto service = makeService();
    ASSERT_FALSE(await<std::optional<ThemeDataServiceError>>([&](auto done) { service->loadThemes(done); }));
    {
        auto table = tessaline::CacheTable::open(cache, ThemeDataService::kTableKey, clock);
        // Plants a row for Contact that cannot be decoded, next to the intact list.
        table->upsert(
            tessaline::CacheEntry("not json", {{"cacheEntryType", "theme"}, {"name", "Contact"}}, std::nullopt));
    }
    // The new service opens the table afresh, with the planted row in it.
    service.reset();
    service = makeService();
    auto answer = themes(*service, {"Contact"});
    ASSERT_TRUE(answer.isSuccess());
    EXPECT_EQ(answer.value().at("Contact").color("theme4"), "A094ED");
    // The bad row costs one logged error; the answer then comes from the list, so the caller sees
    // a success.
    EXPECT_EQ(logger->count("cachedTheme(for:): Failed to decode: ", LogLevel::error), 1u);
}

TEST_F(ThemeDataServiceTest, FailedDownloadIsReportedAndLoggedTwice) {
    setMode("serverError");
    auto service = makeService();
    auto error = await<std::optional<ThemeDataServiceError>>([&](auto done) { service->loadThemes(done); });
    ASSERT_TRUE(error);
    EXPECT_EQ(error->kind(), ThemeDataServiceError::Kind::other);
    EXPECT_EQ(logger->count("Hestrand: ThemeDataServiceError: ", LogLevel::error), 2u);
    EXPECT_EQ(service->cacheState(), CacheState::empty);
    // With nothing stored the lookup tries its own download, which fails as well, and so the whole
    // lookup fails.
    EXPECT_TRUE(themes(*service, {"Account"}).isFailure());
}

}  // namespace
}  // namespace hestrand
