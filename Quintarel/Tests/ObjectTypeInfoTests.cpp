/*
 * Checks the JSON form of the per-type info, and the service that fetches this info, keeps it in
 * memory and stores it as one blob. Two test loaders feed the service: one answers from a table on
 * another thread, the other holds a request until the test releases it, so a test can look between
 * two steps of a pass. The fixture's in-memory cache carries the stored map from one service to
 * the next. Seed the cache before making a service, and keep the loader alive while that service
 * may call it, because the loader's function captures its object.
 */
#include "Quintarel/Classes/Domain/Models/ObjectTypeInfo.h"
#include "Quintarel/Classes/Services/PackletInfoDataService.h"
#include "Quintarel/Tests/QuintarelTestSupport.h"

#include "Platform/Foundation/JSON.h"

#include <gtest/gtest.h>

#include <future>
#include <mutex>

namespace quintarel {
namespace {

using platform::foundation::JSON;

ObjectTypeInfo infoOf(const std::string& apiName) {
    return ObjectTypeInfo{apiName, "https://icons/" + apiName, "7F8DE1", apiName + "s",
                          hestrand::ObjectLayoutInfo{apiName, {{"Name", "Name", std::nullopt, apiName + ".Name"}}}, true};
}

TEST(ObjectTypeInfoTest, JSONFormRequiresAllButTheLayout) {
    ObjectTypeInfo withoutLayout = infoOf("Account");
    withoutLayout.layOutInfo.reset();
    const JSON encoded = withoutLayout;
    // An unset layout leaves its key out of the JSON instead of writing null.
    EXPECT_FALSE(encoded.contains("layOutInfo"));
    EXPECT_EQ(encoded.get<ObjectTypeInfo>(), withoutLayout);

    // Reading is more lenient than writing: an explicit null counts as no layout, just like an
    // absent key.
    JSON withNull = encoded;
    withNull["layOutInfo"] = nullptr;
    EXPECT_EQ(withNull.get<ObjectTypeInfo>(), withoutLayout);
    EXPECT_EQ(JSON(infoOf("Account")).get<ObjectTypeInfo>(), infoOf("Account"));

    for (const char* key : {"apiName", "iconURL", "color", "labelPlural", "createable"}) {
        // A fresh copy for each key, so exactly one is missing at a time and a throw can be put
        // down to that key.
        JSON missing = encoded;
        missing.erase(key);
        EXPECT_THROW((void)missing.get<ObjectTypeInfo>(), JSON::exception) << key;
    }
    JSON wrongFlag = encoded;
    // The text "true" is not converted to a bool; a wrong type fails the whole decode.
    wrongFlag["createable"] = "true";
    EXPECT_THROW((void)wrongFlag.get<ObjectTypeInfo>(), JSON::exception);
}

// A loader that answers on another thread from a table (types not in it answer nothing) and records the
// order of the requests.
class TableLoader {
public:
    explicit TableLoader(std::map<std::string, ObjectTypeInfo> answers) : answers_(std::move(answers)) {}

    PackletInfoDataService::ObjectTypeInfoLoader loader() {
        // Captures `this`, so the loader object has to outlive the function it hands out.
        return [this](const std::string& objectType, std::function<void(std::optional<ObjectTypeInfo>)> answer) {
            std::optional<ObjectTypeInfo> info;
            {
                // Requests may arrive on a thread other than the test's, so recording and lookup
                // share one lock. It is released before the answer is scheduled.
                std::lock_guard lock(mutex_);
                requested_.push_back(objectType);
                if (auto it = answers_.find(objectType); it != answers_.end()) info = it->second;
            }
            // A type missing from the table still gets its callback, with an empty optional;
            // without that call a pass waiting for the answer could not go on.
            platform::dispatch::DispatchQueue::global()->async([answer = std::move(answer), info] { answer(info); });
        };
    }
    std::vector<std::string> requested() const {
        std::lock_guard lock(mutex_);
        return requested_;
    }

private:
    mutable std::mutex mutex_;
    std::map<std::string, ObjectTypeInfo> answers_;
    std::vector<std::string> requested_;
};

// A loader that keeps each request until the test answers it, as a slow metadata service would.
class HeldLoader {
public:
    PackletInfoDataService::ObjectTypeInfoLoader loader() {
        return [this](const std::string& objectType, std::function<void(std::optional<ObjectTypeInfo>)> answer) {
            std::lock_guard lock(mutex_);
            // One callback is kept per type, so a second request for the same type replaces the
            // first one.
            held_[objectType] = std::move(answer);
        };
    }
    // Answers the held request of `objectType`; fails the test when there is none.
    void answer(const std::string& objectType, std::optional<ObjectTypeInfo> info) {
        // The callback is moved out and called after the lock is released. Calling it may make the
        // service request its next type on this same thread, and locking the non-recursive mutex
        // again would deadlock.
        std::function<void(std::optional<ObjectTypeInfo>)> held;
        {
            std::lock_guard lock(mutex_);
            auto it = held_.find(objectType);
            // A failed ASSERT returns from this method only; the calling test carries on.
            ASSERT_NE(it, held_.end()) << objectType << " was not requested";
            held = std::move(it->second);
            held_.erase(it);
        }
        held(std::move(info));
    }

private:
    std::mutex mutex_;
    std::map<std::string, std::function<void(std::optional<ObjectTypeInfo>)>> held_;
};

// Services made in one test share this cache and logger, so a later service sees what an earlier
// one saved.
class PackletInfoDataServiceTest : public ::testing::Test {
protected:
    std::shared_ptr<PackletInfoDataService> makeService(TableLoader& loader) {
        return PackletInfoDataService::make(testing::makePlatformAPI(cache, logger), loader.loader());
    }
    // Writes the blob a former run would have left: one JSON object with an info under each type
    // name. An empty list stores an empty object, not a missing entry.
    void seedMap(const std::vector<std::string>& types) {
        JSON map = JSON::object();
        for (const std::string& type : types) map[type] = infoOf(type);
        cache->seed(PackletInfoDataService::kObjectTypeInfoCacheKey, map.dump());
    }
    // Starts a pass and blocks until its completion runs. The promise lives on this stack frame,
    // which is fine because the wait ends after the completion has set it. Nothing here drains the
    // main queue, so the completion must not depend on that.
    static void runPass(PackletInfoDataService& service, std::optional<std::vector<std::string>> types) {
        std::promise<void> done;
        service.createObjectInfoMap(std::move(types), [&done] { done.set_value(); });
        done.get_future().wait();
    }

    std::shared_ptr<testsupport::InMemoryCache> cache = std::make_shared<testsupport::InMemoryCache>();
    std::shared_ptr<testsupport::RecordingLogger> logger = std::make_shared<testsupport::RecordingLogger>();
};

TEST_F(PackletInfoDataServiceTest, PassFetchesNothingWhenEveryTypeIsKnown) {
    struct Case {
        std::vector<std::string> seeded;
        std::optional<std::vector<std::string>> modelTypes;
        bool loadingAfter;
    };
    // The order of the model's types does not matter, only whether each has an entry. An empty
    // list ends loading, while an absent list means the types are not known yet and leaves the
    // service loading.
    const std::vector<Case> cases = {
        {{}, std::vector<std::string>{}, false},
        {{"Account", "Contact"}, std::vector<std::string>{"Contact", "Account"}, false},
        {{"Account"}, std::nullopt, true},
    };
    for (const Case& c : cases) {
        cache->clear();
        seedMap(c.seeded);
        TableLoader loader({});
        auto service = makeService(loader);
        runPass(*service, c.modelTypes);
        EXPECT_TRUE(loader.requested().empty());
        EXPECT_EQ(service->isLoading(), c.loadingAfter);
        // Seeding does not count as a save, so zero means that the pass itself wrote nothing.
        EXPECT_EQ(cache->saves(), 0);
    }
}

TEST_F(PackletInfoDataServiceTest, OneMissingTypeFetchesEveryTypeAgainInOrder) {
    seedMap({"A", "B", "C", "D"});
    // The table lacks "C", which is seeded, and has "E", which is not. "E" alone makes the pass
    // necessary, and "C" shows what a refetch without an answer does to an old entry.
    TableLoader loader({{"A", infoOf("A")}, {"B", infoOf("B")}, {"D", infoOf("D")}, {"E", infoOf("E")}});
    auto service = makeService(loader);
    EXPECT_EQ(service->getObjectInfo("C"), infoOf("C"));
    EXPECT_FALSE(service->isCached({"A", "B", "C", "D", "E"}));
    // A restored map does not end loading by itself; that takes a pass.
    EXPECT_TRUE(service->isLoading());

    runPass(*service, std::vector<std::string>{"A", "B", "C", "D", "E"});

    EXPECT_EQ(loader.requested(), (std::vector<std::string>{"A", "B", "C", "D", "E"}));
    // The map is saved after each of the five types, "C" included, although it brought no info.
    EXPECT_EQ(cache->saves(), 5);
    EXPECT_EQ(logger->count("objectTypeInfoMap saved", tessaline::LogLevel::debug), 5u);
    EXPECT_FALSE(service->isLoading());
    // "C" had no answer this time, so its entry is gone from memory and from the blob.
    EXPECT_FALSE(service->getObjectInfo("C"));
    const JSON stored = JSON::parse(cache->entries().at(PackletInfoDataService::kObjectTypeInfoCacheKey));
    // "A", "B", "D" and "E" remain.
    EXPECT_EQ(stored.size(), 4u);
    EXPECT_EQ(stored.at("E").get<ObjectTypeInfo>(), infoOf("E"));
}

TEST_F(PackletInfoDataServiceTest, ClearingMemoryKeepsTheBlobAndTheNextServiceRestoresIt) {
    seedMap({"Account"});
    TableLoader loader({{"Account", infoOf("Account")}});
    auto service = makeService(loader);
    service->clearInMemoryObjects();
    EXPECT_FALSE(service->getObjectInfo("Account"));
    // A new service on the same cache finds the entry, so clearing touched memory only.
    EXPECT_TRUE(makeService(loader)->getObjectInfo("Account"));

    // The cleared service does not reread the blob here: "Account" is unknown to it again, so the
    // pass asks the loader.
    runPass(*service, std::vector<std::string>{"Account"});
    EXPECT_EQ(service->getObjectInfo("Account"), infoOf("Account"));
}

TEST_F(PackletInfoDataServiceTest, WhenLoadedWaitsOnlyForATypeThatARunningPassIsStillToFetch) {
    struct Case {
        const char* name;
        std::vector<std::string> seeded;
        std::string asked;
        std::optional<ObjectTypeInfo> answerOfB;
        // Answers given after the call, after A's answer and after B's answer.
        std::vector<int> answers;
        std::optional<ObjectTypeInfo> info;
    };
    // The three counts are running totals, not steps. {0, 0, 1} means no answer after the call,
    // none after A's info and one after B's, so B's waiter is not released by A.
    const std::vector<Case> cases = {
        {"an entry is answered at once while the pass fetches it again", {"B"}, "B", infoOf("B"), {1, 1, 1}, infoOf("B")},
        {"a type that no pass fetches is answered at once", {}, "C", infoOf("B"), {1, 1, 1}, std::nullopt},
        {"a type the pass is still to fetch waits for its info", {}, "B", infoOf("B"), {0, 0, 1}, infoOf("B")},
        {"a type the pass finds nothing for waits and gets nothing", {}, "B", std::nullopt, {0, 0, 1}, std::nullopt},
    };
    for (const Case& c : cases) {
        cache->clear();
        seedMap(c.seeded);
        HeldLoader loader;
        auto service = PackletInfoDataService::make(testing::makePlatformAPI(cache, logger), loader.loader());
        std::promise<void> passEnded;
        service->createObjectInfoMap(std::vector<std::string>{"A", "B"}, [&passEnded] { passEnded.set_value(); });
        std::mutex mutex;
        int answers = 0;
        std::optional<ObjectTypeInfo> answered;
        // May run on a service thread, so the count and the value are written under the mutex that
        // `answersNow` takes.
        service->whenLoaded(c.asked, [&](std::optional<ObjectTypeInfo> info) {
            std::lock_guard lock(mutex);
            ++answers;
            answered = std::move(info);
        });
        // Each read of the map runs after the answers the service has been given.
        const auto answersNow = [&] {
            (void)service->getObjectInfo(c.asked);
            std::lock_guard lock(mutex);
            return answers;
        };
        std::vector<int> seen{answersNow()};
        // `answer` fails for a type not yet requested, so the read before it also has to let the
        // pass reach the loader.
        loader.answer("A", infoOf("A"));
        seen.push_back(answersNow());
        loader.answer("B", c.answerOfB);
        seen.push_back(answersNow());
        // The pass holds a reference to `passEnded`, so it must end before this iteration's locals
        // go away.
        passEnded.get_future().wait();
        EXPECT_EQ(seen, c.answers) << c.name;
        EXPECT_EQ(answered, c.info) << c.name;
    }
}

TEST_F(PackletInfoDataServiceTest, CorruptBlobStartsEmpty) {
    // Three kinds of damage: text that is not JSON, JSON that is not an object, and an entry
    // lacking required keys. None may throw out of `make` or leave a half-filled "Account".
    for (const char* blob : {"not json", "[]", R"({"Account":{"apiName":"Account"}})"}) {
        cache->seed(PackletInfoDataService::kObjectTypeInfoCacheKey, blob);
        TableLoader loader({});
        EXPECT_FALSE(makeService(loader)->getObjectInfo("Account")) << blob;
    }
}

}  // namespace
}  // namespace quintarel
