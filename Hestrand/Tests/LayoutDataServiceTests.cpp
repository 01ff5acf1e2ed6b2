/*
 * Checks the two layout services, which cache one entry per object type and ask the server only
 * for names they cannot answer from the cache. Search layouts need a single request. Compact
 * layouts need a second one, a query for name fields, whose result turns reference fields into
 * paths before the layouts are cached. Cache entries can appear after the completion has run, so
 * the tests wait for a key before relying on it. Both services can hand back layouts and an error
 * together.
 */
#include "Hestrand/Classes/DataServices/CompactLayoutDataService.h"
#include "Hestrand/Classes/DataServices/LayoutDataService.h"
#include "Hestrand/Tests/MetadataTestSupport.h"
#include "Platform/Foundation/JSON.h"

#include <gtest/gtest.h>

#include <future>

namespace hestrand {
namespace {

using tessaline::LogLevel;
using testing::await;

// Search layouts are requested under v50.0, compact layouts and their name field query under
// v53.0. The request counts match on the full path, so a changed version shows up as a wrong
// count.
constexpr const char* kSearchLayoutPath = "/services/data/v50.0/search/layout";
constexpr const char* kCompactLayoutsPath = "/services/data/v53.0/compactLayouts";
constexpr const char* kNameFieldsPath = "/services/data/v53.0/query";

// Packs the two completion arguments into the one value that await can return. Both can be set at
// once: the cached layouts and the error of the fetch for the rest.
struct SearchAnswer {
    std::optional<std::vector<ObjectLayoutInfo>> layouts;
    std::optional<KObjectsDataServiceError> error;
};
struct CompactAnswer {
    std::optional<std::vector<ObjectCompactLayoutInfo>> layouts;
    std::optional<KObjectsDataServiceError> error;
};

// Keeps the order of the answer and its duplicates. Calling it without layouts throws, so a
// missing answer fails the test instead of passing as an empty list.
template <class Layout>
std::vector<std::string> typesOf(const std::optional<std::vector<Layout>>& layouts) {
    std::vector<std::string> types;
    for (const auto& layout : layouts.value()) types.push_back(layout.objectType);
    return types;
}

std::vector<std::string> qValues(const testsupport::PlatformServer& server, const char* path) {
    std::vector<std::string> values;
    for (const auto& request : server.requests(path)) values.push_back(request.queryValue("q").value_or("<none>"));
    return values;
}

class LayoutDataServiceTest : public testing::MetadataServerTest {
protected:
    std::shared_ptr<LayoutDataService> service = LayoutDataService::create(api(), kTimeout, sharedClock);

    SearchAnswer layouts(std::vector<std::string> names) {
        return await<SearchAnswer>([&](auto done) {
            service->layoutForApiName(names, [done](auto layouts, auto error) {
                done(SearchAnswer{std::move(layouts), error});
            });
        });
    }
};

TEST_F(LayoutDataServiceTest, CachedLayoutsAnswerAtOnceAndMissingOnesAreFetchedTogether) {
    bool immediate = false;
    // No names means nothing to fetch: the answer is an empty list without an error, given before
    // the call returns.
    service->layoutForApiName({}, [&](auto layouts, auto error) { immediate = layouts && layouts->empty() && !error; });
    EXPECT_TRUE(immediate);

    auto first = layouts({"Account"});
    EXPECT_EQ(typesOf(first.layouts), std::vector<std::string>{"Account"});
    EXPECT_FALSE(first.error);
    // The entry may be written after the completion has run. Without this wait the next call could
    // miss it and ask for Account again.
    ASSERT_TRUE(cache->waitForKey("OPS_Layout_Account"));

    auto mixed = layouts({"Contact", "Account", "Contact"});
    EXPECT_EQ(typesOf(mixed.layouts), (std::vector<std::string>{"Contact", "Account"}));
    // Only the missing names go to the server, in one request. Duplicates are not removed from it,
    // yet the answer above holds Contact once.
    EXPECT_EQ(qValues(server, kSearchLayoutPath), (std::vector<std::string>{"Account", "Contact,Contact"}));
    ASSERT_TRUE(cache->waitForKey("OPS_Layout_Contact"));

    immediate = false;
    service->layoutForApiName({"Account", "Contact"},
                              [&](auto layouts, auto error) { immediate = layouts && layouts->size() == 2 && !error; });
    EXPECT_TRUE(immediate);
    EXPECT_EQ(requestCount(kSearchLayoutPath), 2u);
}

TEST_F(LayoutDataServiceTest, ExpiredEntryIsServedOnceThenFetchedAgain) {
    ASSERT_TRUE(layouts({"Account"}).layouts);
    ASSERT_TRUE(cache->waitForKey("OPS_Layout_Account"));
    // The entry's age now equals the timeout, which still counts as fresh.
    clock.advanceSeconds(kTimeout);
    EXPECT_EQ(typesOf(layouts({"Account"}).layouts), std::vector<std::string>{"Account"});
    EXPECT_EQ(requestCount(kSearchLayoutPath), 1u);

    // One second past the limit the old entry is still handed out without a request, but it is
    // removed on the way. Only the call after that goes to the server, which makes the second
    // request.
    clock.advanceSeconds(1);
    EXPECT_EQ(typesOf(layouts({"Account"}).layouts), std::vector<std::string>{"Account"});
    EXPECT_EQ(requestCount(kSearchLayoutPath), 1u);
    EXPECT_FALSE(cache->load("OPS_Layout_Account"));
    EXPECT_EQ(typesOf(layouts({"Account"}).layouts), std::vector<std::string>{"Account"});
    EXPECT_EQ(requestCount(kSearchLayoutPath), 2u);
}

TEST_F(LayoutDataServiceTest, FailedFetchLeavesTheCachedLayoutsWithTheError) {
    ASSERT_TRUE(layouts({"Account"}).layouts);
    ASSERT_TRUE(cache->waitForKey("OPS_Layout_Account"));
    struct Case {
        const char* mode;
        KObjectsDataServiceError::Kind kind;
    };
    for (const auto& c : {Case{"serverError", KObjectsDataServiceError::Kind::network},
                          Case{"malformed", KObjectsDataServiceError::Kind::decoding}}) {
        setMode(c.mode);
        // Account is cached and Contact is not, so one call has both a layout to return and a
        // fetch that fails.
        auto answer = layouts({"Account", "Contact"});
        EXPECT_EQ(typesOf(answer.layouts), std::vector<std::string>{"Account"}) << c.mode;
        ASSERT_TRUE(answer.error) << c.mode;
        EXPECT_EQ(answer.error->kind(), c.kind) << c.mode;
        // The log is not cleared between the cases, so the count goes from 1 after the first mode
        // to 2 after the second.
        EXPECT_EQ(logger->count("layoutForApiName(_:completion:): Network request error:  ", LogLevel::error),
                  c.mode[0] == 's' ? 1u : 2u);
    }
    EXPECT_FALSE(cache->load("OPS_Layout_Contact"));
}

TEST_F(LayoutDataServiceTest, LayoutIsCachedUnderTheTypeTheServerNames) {
    // The server answers with a type spelled differently from the name asked for.
    server.on("GET", kSearchLayoutPath, [](const testsupport::RecordedRequest&) {
        return testsupport::ServerResponse::json(R"([{"objectType":"MixedCase","searchColumns":[]}])");
    });
    EXPECT_EQ(typesOf(layouts({"mixedcase"}).layouts), std::vector<std::string>{"MixedCase"});
    EXPECT_TRUE(cache->waitForKey("OPS_Layout_MixedCase"));
    ASSERT_TRUE(layouts({"mixedcase"}).layouts);
    // The entry is stored under MixedCase while the lookup uses mixedcase, so the second call
    // misses the cache and sends another request.
    EXPECT_EQ(requestCount(kSearchLayoutPath), 2u);
}

class CompactLayoutDataServiceTest : public testing::MetadataServerTest {
protected:
    std::shared_ptr<CompactLayoutDataService> service = CompactLayoutDataService::create(api(), kTimeout, sharedClock);

    CompactAnswer compact(std::vector<std::string> names) {
        return await<CompactAnswer>([&](auto done) {
            service->compactLayoutForApiName(names, [done](auto layouts, auto error) {
                done(CompactAnswer{std::move(layouts), error});
            });
        });
    }
    // Lists the top-level fields only; fields nested inside a compound field are not visited.
    static std::vector<std::string> apiNames(const ObjectCompactLayoutInfo& layout) {
        std::vector<std::string> names;
        for (const auto& field : layout.layoutFields) names.push_back(field->apiName());
        return names;
    }
};

TEST_F(CompactLayoutDataServiceTest, ReferenceFieldsBecomeNameFieldPathsAndAreCached) {
    auto answer = compact({"Account", "Contact"});
    ASSERT_FALSE(answer.error);
    ASSERT_EQ(typesOf(answer.layouts), (std::vector<std::string>{"Account", "Contact"}));
    // OwnerId becomes Owner.Name and ParentId becomes Parent.Name, while the plain field Name
    // stays as it is.
    EXPECT_EQ(apiNames(answer.layouts->at(0)), (std::vector<std::string>{"Name", "Owner.Name", "Parent.Name"}));
    // AccountId has a relationship; ReportsToId has none; nested fields are never rewritten.
    EXPECT_EQ(apiNames(answer.layouts->at(1)), (std::vector<std::string>{"Name", "Account.Name", "ReportsToId"}));
    EXPECT_EQ(answer.layouts->at(1).layoutFields[0]->layoutFields()->size(), 2u);

    const auto query = server.requests(kNameFieldsPath).at(0).queryValue("q").value();
    // The referenced types are listed layout by layout, and Account stays in twice because
    // duplicates are kept.
    EXPECT_NE(query.find("IN ('User','Account','Account','Contact')"), std::string::npos) << query;
    ASSERT_TRUE(cache->waitForKey("OPS_CompactLayout_Account") && cache->waitForKey("OPS_CompactLayout_Contact"));

    bool immediate = false;
    service->compactLayoutForApiName({"Contact", "Account", "Contact"}, [&](auto layouts, auto error) {
        // From the cache the answer has one layout per name asked, in the order asked, so Contact
        // comes twice. Owner.Name shows that the rewritten layout was stored, not the one the
        // server sent.
        immediate = !error && typesOf(layouts) == std::vector<std::string>{"Contact", "Account", "Contact"} &&
                    apiNames(layouts->at(1))[1] == "Owner.Name";
    });
    EXPECT_TRUE(immediate);
    EXPECT_EQ(requestCount(kCompactLayoutsPath), 1u);
}

TEST_F(CompactLayoutDataServiceTest, ExpiredEntriesAreRefetchedAndReturnedWhenTheFetchFails) {
    ASSERT_TRUE(compact({"Contact"}).layouts);
    ASSERT_TRUE(cache->waitForKey("OPS_CompactLayout_Contact"));
    // The second between the two downloads gives the entries different ages, so that one advance
    // of the clock can expire Contact alone.
    clock.advanceSeconds(1);
    ASSERT_TRUE(compact({"Account"}).layouts);
    ASSERT_TRUE(cache->waitForKey("OPS_CompactLayout_Account"));
    clock.advanceSeconds(kTimeout);  // Contact is now a second too old, Account exactly at the limit.

    auto fresh = compact({"Account", "Contact"});
    // Fetched layouts come before the cached ones, so the order differs from the one asked for.
    EXPECT_EQ(typesOf(fresh.layouts), (std::vector<std::string>{"Contact", "Account"}));
    EXPECT_EQ(qValues(server, kCompactLayoutsPath).back(), "Contact");

    // Now both entries are too old. Unlike search layouts, expired compact layouts are fetched
    // again at once, and the old ones serve only when that fails.
    clock.advanceSeconds(kTimeout + 1);
    setMode("serverError");
    auto failed = compact({"Account", "Contact", "Opportunity"});
    // The two expired layouts are returned next to the error. Opportunity was never cached and is
    // left out.
    EXPECT_EQ(typesOf(failed.layouts), (std::vector<std::string>{"Account", "Contact"}));
    ASSERT_TRUE(failed.error);
    EXPECT_EQ(failed.error->kind(), KObjectsDataServiceError::Kind::network);

    cache->clear();
    auto nothing = compact({"Account"});
    // With nothing to fall back on, the layouts are present but empty and the error tells why.
    ASSERT_TRUE(nothing.layouts);
    EXPECT_TRUE(nothing.layouts->empty());
    EXPECT_EQ(nothing.error->kind(), KObjectsDataServiceError::Kind::network);

    setMode("malformed");
    EXPECT_EQ(compact({"Account"}).error->kind(), KObjectsDataServiceError::Kind::decoding);
}

TEST_F(CompactLayoutDataServiceTest, FailedNameFieldQueryAnswersUnchangedLayoutsAndCachesNothing) {
    // The layout request succeeds and only the name field query fails, so the caller gets the
    // layouts without an error and the reference fields keep their ids.
    setMode("nameFieldsError");
    auto answer = compact({"Account"});
    ASSERT_FALSE(answer.error);
    EXPECT_EQ(apiNames(answer.layouts->at(0)), (std::vector<std::string>{"Name", "OwnerId", "ParentId"}));
    EXPECT_EQ(logger->count("getCompactLayoutFromNetwork(_:completion:): Qualified API Name network request failed: ",
                            LogLevel::error),
              1u);
    // Layouts that were not rewritten must not be cached, or the ids would be served until the
    // entry expired. The next call therefore requests them again.
    EXPECT_FALSE(cache->load("OPS_CompactLayout_Account"));
    ASSERT_TRUE(compact({"Account"}).layouts);
    EXPECT_EQ(requestCount(kCompactLayoutsPath), 2u);
}

TEST_F(CompactLayoutDataServiceTest, ReferenceNamesAreEscapedInTheQuery) {
    server.on("GET", kCompactLayoutsPath, [](const testsupport::RecordedRequest&) {
        return testsupport::ServerResponse::json(
            R"({"X":{"objectType":"X","fieldItems":[{"label":"R","layoutComponents":[
            {"value":"RId","details":{"type":"reference","label":"R","referenceTo":["O'Brien\\') OR (1=1"],"relationshipName":"R","htmlFormatted":false}}]}]},
            "Y":{"objectType":"Y","fieldItems":[]}})");
    });
    auto answer = compact({"X", "Y"});
    ASSERT_FALSE(answer.error);
    const auto query = server.requests(kNameFieldsPath).at(0).queryValue("q").value();
    // The decoded name is O'Brien\') OR (1=1. Each quote gets a backslash and the backslash is
    // doubled, so the whole name stays inside one literal and the condition after the list is
    // unchanged.
    EXPECT_NE(query.find(R"(IN ('O\'Brien\\\') OR (1=1') AND IsNameField = true)"), std::string::npos) << query;

    // Both writes must be done before the cache is cleared below; a late one would put Y back, and
    // no request would follow.
    ASSERT_TRUE(cache->waitForKey("OPS_CompactLayout_X") && cache->waitForKey("OPS_CompactLayout_Y"));
    server.removeHandlers();
    server.on("GET", kCompactLayoutsPath, [](const testsupport::RecordedRequest&) {
        return testsupport::ServerResponse::json(R"({"Y":{"objectType":"Y","fieldItems":[]}})");
    });
    cache->clear();
    ASSERT_FALSE(compact({"Y"}).error);
    // Y has no reference fields, yet the name field query is still sent, and the layout is cached
    // once it is answered.
    EXPECT_NE(server.requests(kNameFieldsPath).back().queryValue("q")->find("IN ('')"), std::string::npos);
    EXPECT_TRUE(cache->waitForKey("OPS_CompactLayout_Y"));
}

TEST_F(CompactLayoutDataServiceTest, OverlappingCallsEachCompleteAndPendingCallsAreAnsweredAtDestruction) {
    // Holding the second request lets both calls get past their layout request and wait at the
    // same time, so state shared between them would mix up their answers.
    server.holdRequests(kNameFieldsPath);
    std::promise<CompactAnswer> first, second;
    service->compactLayoutForApiName({"Account"}, [&](auto layouts, auto error) { first.set_value({layouts, error}); });
    service->compactLayoutForApiName({"Contact"}, [&](auto layouts, auto error) {
        second.set_value({layouts, error});
    });
    ASSERT_TRUE(server.waitForHeldRequests(2));
    server.releaseHeldRequests();
    auto firstAnswer = first.get_future();
    auto secondAnswer = second.get_future();
    ASSERT_EQ(firstAnswer.wait_for(std::chrono::seconds(10)), std::future_status::ready);
    ASSERT_EQ(secondAnswer.wait_for(std::chrono::seconds(10)), std::future_status::ready);
    EXPECT_EQ(apiNames(firstAnswer.get().layouts->at(0))[1], "Owner.Name");
    EXPECT_EQ(typesOf(secondAnswer.get().layouts), std::vector<std::string>{"Contact"});

    cache->clear();
    server.holdRequests(kCompactLayoutsPath);
    int calls = 0;
    CompactAnswer pending;
    service->compactLayoutForApiName({"Opportunity"}, [&](auto layouts, auto error) {
        ++calls;
        pending = {layouts, error};
    });
    // The count includes requests that were released earlier: the two from above and this one make
    // three.
    ASSERT_TRUE(server.waitForHeldRequests(3));
    // Destroying the service answers the pending call before reset returns, exactly once and with
    // an empty list, so the values can be checked at once.
    service.reset();
    EXPECT_EQ(calls, 1);
    ASSERT_TRUE(pending.layouts);
    EXPECT_TRUE(pending.layouts->empty());
    server.releaseHeldRequests();
}

}  // namespace
}  // namespace hestrand
