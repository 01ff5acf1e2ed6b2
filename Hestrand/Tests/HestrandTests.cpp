/*
 * Runs the whole metadata service against a scripted server, a cache and a clock that the tests
 * move by hand. Creating a service starts a prefetch of the object list and the theme list; a test
 * then either watches that first prefetch or waits through the service, which can begin another
 * one. After that it asks by id, by name or for layouts and compares the answers, the primer
 * state, the log and the number of requests sent. Services made in one test share the fixture's
 * cache, so what one stores the next can answer from. The last tests cover requests whose answers
 * never come.
 */
#include "Hestrand/Classes/Services/Hestrand.h"
#include "Hestrand/Classes/Services/HestrandError.h"
#include "Hestrand/Tests/MetadataTestSupport.h"
#include "Platform/Foundation/JSON.h"
#include "Tessaline/PlatformAPI.h"

#include <gtest/gtest.h>

#include <atomic>
#include <future>

namespace hestrand {
namespace {

using testing::await;
using testing::kKObjectsPath;
using testing::kThemePath;
using Presentation = std::map<std::string, ObjectPresentationInfo>;

class HestrandTest : public testing::MetadataServerTest {
protected:
    static tessaline::User user() {
        return tessaline::User("005M", tessaline::Org("00DM", std::nullopt), "user@example.test", "A User",
                               std::nullopt, std::nullopt);
    }
    // An empty withCache selects the fixture's own cache, so two services made in one test see the
    // same stored rows. Passing false for withNetwork hands over a null network. The returned
    // pointer is the test's handle on the service's lifetime: resetting it ends the service.
    std::shared_ptr<Hestrand> makeService(std::shared_ptr<tessaline::Cache> withCache = {}, bool withNetwork = true) {
        tessaline::PlatformAPI platformAPI(user(), nullptr, withNetwork ? network : nullptr,
                                           withCache ? withCache : cache, nullptr, nullptr, logger, nullptr);
        return Hestrand::create(platformAPI, kTimeout, "theme4", queue, sharedClock);
    }
    // Waits for the state to leave isLoading.
    static Hestrand::State settled(Hestrand& service) {
        // The state is read inside the callback, so it is the one that held when the wait ended.
        // Capturing the service by reference is enough because await blocks until done has been
        // called.
        return await<Hestrand::State>(
            [&](auto done) { service.waitForPrefetch([&service, done] { done(service.primerState()); }); });
    }
    static Presentation byIds(Hestrand& service, std::vector<std::string> ids) {
        return await<Presentation>([&](auto done) { service.objectPresentationInfoForIds(ids, done); });
    }
    static Presentation byNames(Hestrand& service, std::vector<std::string> names) {
        return await<Presentation>([&](auto done) { service.objectPresentationInfoForApiNames(names, done); });
    }
    // The first prefetch of a new service, which waitForPrefetch would otherwise repeat.
    static Hestrand::State firstPrefetch(Hestrand& service) {
        // The promise and the flag are shared with the sink, so they stay alive for a callback
        // still running on another thread when this function returns or throws.
        auto settledState = std::make_shared<std::promise<Hestrand::State>>();
        auto once = std::make_shared<std::once_flag>();
        auto subscription = service.primerStatePublisher().sink([settledState, once](const Hestrand::State& state) {
            // A second set_value on a promise throws, and the publisher can send more than one
            // state after loading. The once flag keeps the first settled state and ignores later
            // ones.
            if (state.kind() != Hestrand::State::Kind::isLoading)
                std::call_once(*once, [&] { settledState->set_value(state); });
        });
        auto future = settledState->get_future();
        // The limit turns a prefetch that never settles into a test failure instead of a hang.
        if (future.wait_for(std::chrono::seconds(10)) != std::future_status::ready)
            throw std::runtime_error("no state in 10 s");
        return future.get();
    }

    std::shared_ptr<platform::dispatch::DispatchQueue> queue = platform::dispatch::DispatchQueue::makeConcurrent(
        Hestrand::Constants::queueLabel, platform::dispatch::QualityOfService::userInitiated);
};

TEST_F(HestrandTest, CreationNeedsNetworkCacheAndLogger) {
    // Only the cache, the fourth argument, is null here, and only the logger, the seventh, in the
    // next case, so each throw can be put down to one missing part.
    tessaline::PlatformAPI noCache(user(), nullptr, network, nullptr, nullptr, nullptr, logger, nullptr);
    EXPECT_THROW(Hestrand::create(noCache, kTimeout, "theme4", queue, sharedClock), HestrandError);
    tessaline::PlatformAPI noLogger(user(), nullptr, network, cache, nullptr, nullptr, nullptr, nullptr);
    EXPECT_THROW(Hestrand::create(noLogger, kTimeout, "theme4", queue, sharedClock), HestrandError);
    // A refused creation must leave no trace: no prefetch has been started and nothing has been
    // logged.
    EXPECT_TRUE(server.requests().empty());
    EXPECT_TRUE(logger->messages().empty());
    EXPECT_EQ(Hestrand::serviceIdentifier(), tessaline::ServiceIdentifier("Hestrand", 1));
}

TEST(HestrandStateTest, FailedStatesCompareByDescription) {
    using platform::foundation::GenericError;
    using platform::foundation::makeError;
    // The two errors are separate objects with the same text, so comparing them by pointer would
    // make this fail.
    EXPECT_EQ(Hestrand::State::failed(makeError(GenericError("down"))),
              Hestrand::State::failed(makeError(GenericError("down"))));
    EXPECT_NE(Hestrand::State::failed(makeError(GenericError("down"))),
              Hestrand::State::failed(makeError(GenericError("gone"))));
    EXPECT_NE(Hestrand::State::loaded(), Hestrand::State::isLoading());
    EXPECT_NE(Hestrand::State::failed(makeError(GenericError("x"))), Hestrand::State::loaded());
    EXPECT_EQ(Hestrand::State::failed(makeError(GenericError("down"))).description(), "failed(down)");
}

TEST_F(HestrandTest, PrefetchFillsTheCachesAndIdsGetLabelsColoursAndIcons) {
    auto service = makeService();
    EXPECT_EQ(settled(*service), Hestrand::State::loaded());
    EXPECT_TRUE(service->primedAndCached());
    // At least one, not exactly one: settled can begin a further prefetch, which logs the same
    // lines again.
    EXPECT_GE(logger->count("prefetch(): primerState: isLoading"), 1u);
    EXPECT_GE(logger->count("prefetch(): primerState: loaded"), 1u);

    // The ids differ in their leading characters: 001, 00B, 00T and zzz. No object has the prefix
    // zzz, so five ids give four entries.
    const auto answer = byIds(*service, {"001000000000001AAA", "00B000000000002AAA", "00B000000000003AAA",
                                         "00T000000000001AAA", "zzz000000000001AAA"});
    ASSERT_EQ(answer.size(), 4u);
    const auto& account = answer.at("001000000000001AAA").typePresentationInfo;
    EXPECT_EQ(account.apiName, "Account");
    EXPECT_EQ(account.label, "Account");
    EXPECT_EQ(account.labelPlural, "Accounts");
    EXPECT_TRUE(account.createable);
    EXPECT_EQ(account.color, "7F8DE1");
    EXPECT_EQ(account.smallIconUrl, server.baseURL() + "icons/account_16.png");
    EXPECT_EQ(account.largeIconUrl, server.baseURL() + "icons/account_120.png");
    EXPECT_EQ(account.svgIconUrl, server.baseURL() + "icons/account.svg");
    EXPECT_FALSE(answer.at("001000000000001AAA").instancePresentationInfo);

    // A list view gets two descriptions: its type is ListView itself, and its instance is the
    // object it lists, here Contact. The colour a caller wants is therefore on the instance, not
    // on the type.
    const auto& listView = answer.at("00B000000000002AAA");
    EXPECT_EQ(listView.typePresentationInfo.apiName, "ListView");
    EXPECT_FALSE(listView.typePresentationInfo.color);
    ASSERT_TRUE(listView.instancePresentationInfo);
    EXPECT_EQ(listView.instancePresentationInfo->apiName, "Contact");
    EXPECT_EQ(listView.instancePresentationInfo->color, "A094ED");
    // This list view names no object. Its entry stays, with the type alone.
    EXPECT_FALSE(answer.at("00B000000000003AAA").instancePresentationInfo);

    // Task is in the object list but has no theme. A missing theme leaves colour and icons empty
    // and does not drop the entry.
    const auto& task = answer.at("00T000000000001AAA").typePresentationInfo;
    EXPECT_EQ(task.labelPlural, "Tasks");
    EXPECT_FALSE(task.color || task.smallIconUrl || task.largeIconUrl || task.svgIconUrl);

    EXPECT_TRUE(byIds(*service, {}).empty());
}

TEST_F(HestrandTest, AnswersFromTheCacheWithinTheTimeoutAndFetchesAfterIt) {
    {
        // The inner scope ends the first service before the second opens the table, so the two
        // share nothing but the cache.
        auto first = makeService();
        ASSERT_EQ(settled(*first), Hestrand::State::loaded());
        ASSERT_EQ(byIds(*first, {"001000000000001AAA"}).size(), 1u);
    }
    const auto kObjectsRequests = requestCount(kKObjectsPath);
    const auto themeRequests = requestCount(kThemePath);

    // The table drops rows at its seven-day age when it is opened, so the second service opens it a
    // second earlier and reaches the timeout while it runs.
    clock.advanceSeconds(kTimeout - 1);
    // From here the server refuses requests, so a loaded state can only come from stored lists.
    setMode("serverError");
    auto second = makeService();
    EXPECT_EQ(firstPrefetch(*second), Hestrand::State::loaded());
    EXPECT_TRUE(second->primedAndCached());
    const auto cached = byIds(*second, {"001000000000001AAA"});
    ASSERT_EQ(cached.size(), 1u);
    EXPECT_EQ(cached.at("001000000000001AAA").typePresentationInfo.color, "7F8DE1");
    EXPECT_EQ(requestCount(kKObjectsPath), kObjectsRequests);
    EXPECT_EQ(requestCount(kThemePath), themeRequests);

    // The lists are now exactly kTimeout old (kTimeout - 1, then 1 more), and an age equal to the
    // timeout still counts as fresh.
    clock.advanceSeconds(1);
    EXPECT_TRUE(second->primedAndCached());

    // One second later both lists are stale: a request by id prefetches again, which fails, and is then
    // answered from what the caches still hold.
    clock.advanceSeconds(1);
    EXPECT_FALSE(second->primedAndCached());
    const auto stale = byIds(*second, {"001000000000001AAA"});
    EXPECT_EQ(stale.at("001000000000001AAA").typePresentationInfo.apiName, "Account");
    EXPECT_EQ(second->primerState().kind(), Hestrand::State::Kind::failed);
    // The sum grows when either list is asked for again, so the check does not depend on which
    // request is sent or fails first.
    EXPECT_GT(requestCount(kKObjectsPath) + requestCount(kThemePath), kObjectsRequests + themeRequests);

    setMode("normal");
    // A failed state does not stick: the next request by id prefetches again and, with the server
    // back, ends in loaded.
    EXPECT_EQ(byIds(*second, {"003000000000001AAA"}).at("003000000000001AAA").typePresentationInfo.color, "A094ED");
    EXPECT_EQ(second->primerState(), Hestrand::State::loaded());
    EXPECT_TRUE(second->primedAndCached());
}

TEST_F(HestrandTest, FailedThemeLoadFailsThePrefetchAndTheNextRequestByIdRetries) {
    // Only the theme request fails; the object list still loads. The body is valid JSON, so the
    // status 503 is what makes the load an error.
    server.on("GET", kThemePath,
              [](const testsupport::RecordedRequest&) { return testsupport::ServerResponse::json("[]", 503); });
    auto service = makeService();
    const auto state = firstPrefetch(*service);
    ASSERT_EQ(state.kind(), Hestrand::State::Kind::failed);
    // Exactly one line is expected because firstPrefetch only watches the state and starts no
    // prefetch of its own.
    EXPECT_EQ(logger->count("prefetch(): error while loading themes: "), 1u);
    EXPECT_FALSE(service->primedAndCached());

    server.removeHandlers();
    const auto answer = byIds(*service, {"006000000000001AAA"});
    EXPECT_EQ(answer.at("006000000000001AAA").typePresentationInfo.color, "FCB95B");
    EXPECT_EQ(service->primerState(), Hestrand::State::loaded());
}

TEST_F(HestrandTest, NamesAreAnsweredWithoutWaitingAndUnknownNamesAreLeftOut) {
    // The hold must be in place before the service is created, since creation sends the first
    // request for the object list.
    server.holdRequests(kKObjectsPath);
    auto service = makeService();
    ASSERT_TRUE(server.waitForHeldRequests(1));
    std::promise<Presentation> answer;
    service->objectPresentationInfoForApiNames({"Opportunity", "Unknown"},
                                               [&](Presentation value) { answer.set_value(value); });
    // The prefetch is still held here, so the request by name was accepted without waiting for it
    // to finish.
    EXPECT_EQ(service->primerState().kind(), Hestrand::State::Kind::isLoading);
    server.releaseHeldRequests();
    // Taking the future after the answer may already have arrived is fine: the value stays in the
    // state that promise and future share.
    auto future = answer.get_future();
    ASSERT_EQ(future.wait_for(std::chrono::seconds(10)), std::future_status::ready);
    const auto names = future.get();
    ASSERT_EQ(names.size(), 1u);
    const auto& opportunity = names.at("Opportunity").typePresentationInfo;
    EXPECT_EQ(opportunity.color, "FCB95B");  // only another theme's colour: the first one
    EXPECT_EQ(opportunity.smallIconUrl, server.baseURL() + "icons/opportunity_32.png");
    EXPECT_EQ(opportunity.largeIconUrl, server.baseURL() + "icons/opportunity_64.png");
    EXPECT_FALSE(opportunity.svgIconUrl);
    settled(*service);
}

TEST_F(HestrandTest, LayoutsAreKeyedByTypeAndAFailedFetchGivesAnEmptyDictionary) {
    auto service = makeService();
    settled(*service);
    auto search = await<std::optional<std::map<std::string, ObjectLayoutInfo>>>([&](auto done) {
        // Account is asked for twice and Nothing is unknown. Keying by type folds the duplicate,
        // so one entry is left.
        service->objectLayoutInfoForApiNames({"Account", "Account", "Nothing"}, done);
    });
    ASSERT_TRUE(search);
    ASSERT_EQ(search->size(), 1u);
    EXPECT_EQ(search->at("Account").searchColumns.at(0).label, "Account Name");

    auto compact = await<std::optional<std::map<std::string, ObjectCompactLayoutInfo>>>(
        [&](auto done) { service->objectCompactLayoutInfoForApiNames({"Account"}, done); });
    ASSERT_TRUE(compact);
    EXPECT_EQ(compact->at("Account").layoutFields.at(1)->apiName(), "Owner.Name");

    // Contact is not cached, so this call needs the server. The failure reaches the caller as a
    // present but empty dictionary, not as nullopt.
    setMode("serverError");
    auto failed = await<std::optional<std::map<std::string, ObjectLayoutInfo>>>(
        [&](auto done) { service->objectLayoutInfoForApiNames({"Contact"}, done); });
    ASSERT_TRUE(failed);
    EXPECT_TRUE(failed->empty());
}

// A transport that lets every answer go without calling it.
class DroppingNetwork : public tessaline::Network {
public:
    // The completion is destroyed unused when the call returns. The caller can learn of the lost
    // answer only through that destruction.
    void sendRequest(const tessaline::NetRequest&, SendRequestCompletion) override { ++sent; }
    void performNetworkRequest(const tessaline::NetworkRequest&, PerformRequestCompletion) override {}
    // Atomic because sends can come from the service's queue while the test thread reads the
    // count.
    std::atomic<int> sent = 0;
};

TEST_F(HestrandTest, LoadsWhoseAnswersAreDroppedStillEndThePrefetchAndAnswerItsWaiters) {
    auto dropping = std::make_shared<DroppingNetwork>();
    tessaline::PlatformAPI platformAPI(user(), nullptr, dropping, cache, nullptr, nullptr, logger, nullptr);
    auto service = Hestrand::create(platformAPI, kTimeout, "theme4", queue, sharedClock);
    // Dropped answers carry no error, so the prefetch ends as loaded even though nothing was
    // stored.
    EXPECT_EQ(firstPrefetch(*service).kind(), Hestrand::State::Kind::loaded);
    EXPECT_EQ(settled(*service).kind(), Hestrand::State::Kind::loaded)
        << "a waiter of a later prefetch is answered too";
    // Two prefetches, the first and the one that settled starts because the lists are still
    // missing, each ask for objects and themes: 2 x 2 = 4.
    EXPECT_EQ(dropping->sent.load(), 4);
}

TEST_F(HestrandTest, PendingRequestsAreAnsweredWhenTheServiceGoes) {
    server.holdRequests(kKObjectsPath);
    auto service = makeService();
    ASSERT_TRUE(server.waitForHeldRequests(1));
    int byIdCalls = 0;
    int byNameCalls = 0;
    // Starts with an entry, so the later check for an empty map proves that the completion really
    // delivered one.
    Presentation byName{{"x", ObjectPresentationInfo()}};
    service->objectPresentationInfoForIds({"001000000000001AAA"}, [&](Presentation) { ++byIdCalls; });
    service->objectPresentationInfoForApiNames({"Account"}, [&](Presentation value) {
        ++byNameCalls;
        byName = value;
    });
    // One held request belongs to the prefetch, the other to the lookup by name. The lookup by id
    // sends none of its own, as it waits for the prefetch.
    ASSERT_TRUE(server.waitForHeldRequests(2));
    // Both completions run before reset returns, which is why the counters can be read on the next
    // lines without waiting.
    service.reset();
    EXPECT_EQ(byIdCalls, 1);
    EXPECT_EQ(byNameCalls, 1);
    EXPECT_TRUE(byName.empty());
    server.releaseHeldRequests();
}

}  // namespace
}  // namespace hestrand
