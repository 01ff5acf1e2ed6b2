// The data service against a small script library playing the worker's record-data library.
#include "Dastrel/Sources/Core/BatchingDataService.h"
#include "Dastrel/Sources/Core/CachePolicy.h"
#include "Dastrel/Sources/Core/DataService.h"
#include "Dastrel/Sources/Core/DataServiceError.h"
#include "Dastrel/Sources/Core/DraftQueueItem.h"
#include "Dastrel/Sources/Core/SharedPriorityQueue.h"
#include "Dastrel/Sources/Core/WireProviderError.h"
#include "Dastrel/Sources/Core/WireSubscription.h"
#include "Dastrel/Sources/CumulexPluginDastrel/NetworkAdapter/Response.h"
#include "Dastrel/Tests/WorkerScriptFixture.h"
#include "Platform/Foundation/JSON.h"

#include <gtest/gtest.h>

#include <atomic>
#include <map>
#include <thread>

namespace dastrel {
namespace {

using platform::foundation::JSON;
using platform::script::ScriptValue;
using testing::Events;

// The adapter id picks the behaviour, and an id with no branch of its own echoes its config.
// `calls` keeps the order of arrival, `held` the callbacks a test answers later, `subscribers` the
// latest callback of each id and `unsubscribed` how often each unsubscribe function ran. "deep"
// (300 levels) still becomes text but is refused when read, while "deeper" (200000 levels) already
// fails while the text is made.
constexpr const char* kLibrary = R"(
var calls = [];
var unsubscribed = {};
var subscribers = {};
var held = [];
var dastrel = {
  invokeAdapter(id, config, callback, context) {
    calls.push("invokeAdapter:" + id);
    report({invoke: id, context: context === undefined ? null : context});
    if (id === "never") return;
    if (id === "hold") return held.push({config: config, callback: callback});
    if (id === "throw") throw new Error("boom");
    if (id === "error") return callback({error: "bad"});
    if (id === "networkError") return callback({errors: {errorType: "networkAdapterError", message: "offline"}});
    if (id === "empty") return callback({});
    if (id === "deep") {
      var nested = 1;
      for (var level = 0; level < 300; level++) nested = [nested];
      return callback({data: {nested: nested}});
    }
    if (id === "twice") { callback({data: {n: 1}}); callback({data: {n: 2}}); return; }
    if (id === "none") return callback();
    if (id === "undefined") return callback(undefined);
    if (id === "deeper") {
      var deeper = 1;
      for (var depth = 0; depth < 200000; depth++) deeper = [deeper];
      return callback({data: {nested: deeper}});
    }
    if (id === "cycle") { var node = {}; node.self = node; return callback({data: node}); }
    if (id === "bigint") return callback({data: {n: BigInt(7)}});
    if (id === "function") return callback(function () {});
    callback({data: {config: config}});
  },
  invokeAdapterWithMetadata(id, config, metadata, callback) {
    calls.push("invokeAdapterWithMetadata:" + id);
    callback({data: {config: config, metadata: metadata}});
  },
  invokeAdapterWithDraftToReplace(id, config, draftId, callback) {
    calls.push("invokeAdapterWithDraftToReplace:" + id + ":" + draftId);
    callback({data: {draftId: draftId}});
  },
  subscribeToAdapter(id, config, callback, context) {
    calls.push("subscribeToAdapter:" + id);
    report({subscribe: id});
    subscribers[id] = callback;
    if (id !== "silent") callback({data: {snapshot: 1}});
    return function() { unsubscribed[id] = (unsubscribed[id] || 0) + 1; };
  },
  setUiApiRecordTTL(ttl) { calls.push("setUiApiRecordTTL:" + ttl); return Promise.resolve(); },
  setMetadataTTL(ttl) { calls.push("setMetadataTTL:" + ttl); return ttl < 0 ? Promise.reject("no") : 7; },
};
)";

// Records each result as {"ok": data} or {"error": description}.
AdapterCallback collect(const std::shared_ptr<Events>& events) {
    // The lambda shares ownership of the events, so an answer that comes late still has a place to
    // go. A failure is kept as its description alone, so two errors with the same text look alike
    // in these lists.
    return [events](AdapterResult result) {
        events->add(result.isSuccess() ? JSON{{"ok", result.value()}} : JSON{{"error", result.error()->description()}});
    };
}

// Keeps binaries in a map. The mutex covers the methods only; tests read `items` and `removed`
// directly, after the call they check has answered.
class MemoryBinaryStore final : public BinaryStore {
public:
    std::string storeBinary(const platform::foundation::Data& data, const std::string&, std::uint64_t) override {
        std::lock_guard lock(mutex);
        // Removed items count too, so an address is not reused: after one store and one removal
        // the next number is 0 + 1 = 1. The first address ends in 0, which the upload test relies
        // on.
        std::string uri = "https://dastrelbinarystore/" + std::to_string(items.size() + removed.size());
        items[uri] = data;
        return uri;
    }
    void cacheBinary(const platform::foundation::URL&, std::int64_t, CacheCompletion completion) override {
        completion(platform::foundation::Result<std::string>::success("cached"));
    }
    void updateUrl(const std::string&, const std::string&, std::int64_t) override {}
    std::optional<platform::foundation::Data> cachedBinary(const std::string& uri) override {
        std::lock_guard lock(mutex);
        auto it = items.find(uri);
        return it == items.end() ? std::nullopt : std::optional(it->second);
    }
    bool removeBinary(const std::string& uri) override {
        std::lock_guard lock(mutex);
        // Every request is noted, also one for an unknown address, so a test can tell "stored and
        // removed again" from "not stored at all".
        removed.push_back(uri);
        return items.erase(uri) > 0;
    }

    std::mutex mutex;
    std::map<std::string, platform::foundation::Data> items;
    std::vector<std::string> removed;
};

// Loads the library anew for each test, so its call list and counters start empty.
class DataServiceTest : public testing::WorkerScriptFixture {
protected:
    DataServiceTest() { evaluate(kLibrary); }

    ScriptValue library() { return evaluate("dastrel"); }

    // The default of 180 seconds is far longer than a test should take; tests of the timeout pass
    // 4 and move a manual clock past it.
    std::shared_ptr<DataService> makeService(DataServiceState state = {}, double timeout = 180) {
        return DataService::create(library(), store, std::move(state), timeout);
    }

    // Lets queued unsubscribe operations and the script blocks they post run. Two rounds: a script block
    // still running when the first round starts (a subscription being set up) may queue an unsubscribe
    // operation, which posts one more script block.
    void flush() {
        for (int round = 0; round < 2; ++round) {
            // The operations come first because they post script blocks; the empty script after
            // them then waits its turn behind those blocks.
            SharedPriorityQueue::priorityQueue()->waitUntilAllOperationsAreFinished();
            evaluate("0");
        }
    }

    std::shared_ptr<MemoryBinaryStore> store = std::make_shared<MemoryBinaryStore>();
    std::shared_ptr<Events> results = std::make_shared<Events>();
};

TEST(DataServiceMapping, MapsLibraryAnswers) {
    // A recognisable object, so falling back cannot be mistaken for an empty success.
    const auto fallback = AdapterResult::success(JSON{{"fallback", true}});
    struct Case {
        JSON answer;
        std::optional<JSON> data;
        std::string error;
    };
    // An answer with no error and no object under "data" gives the fallback: [1] is not an object,
    // and neither {} nor a top-level array has such a member. Errors that are not strings are
    // shown as their JSON text, except a networkAdapterError, which is shown by its message.
    const std::vector<Case> cases = {
        {{{"data", {{"id", "001"}}}}, JSON{{"id", "001"}}, ""},
        {{{"error", "bad"}}, std::nullopt, "executeAdapter error - bad"},
        {{{"errors", {{"errorType", "networkAdapterError"}, {"message", "offline"}}}},
         std::nullopt,
         "executeAdapter error - Network error: offline"},
        {{{"errors", {{"errorType", "other"}, {"message", "m"}}}},
         std::nullopt,
         R"(executeAdapter error - {"errorType":"other","message":"m"})"},
        {{{"error", JSON::array({1, 2})}}, std::nullopt, "executeAdapter error - [1,2]"},
        {{{"data", JSON::array({1})}}, JSON{{"fallback", true}}, ""},
        {JSON::object(), JSON{{"fallback", true}}, ""},
        {JSON::array({JSON{{"data", {{"id", "001"}}}}}), JSON{{"fallback", true}}, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.answer.dump());
        // The moving form maps exactly as the copying one.
        for (auto result :
             {DataService::mapResult(c.answer, fallback), DataService::mapResult(JSON(c.answer), fallback)}) {
            if (c.data) {
                ASSERT_TRUE(result.isSuccess());
                EXPECT_EQ(result.value(), *c.data);
            } else {
                ASSERT_TRUE(result.isFailure());
                EXPECT_EQ(result.error()->description(), c.error);
            }
        }
    }
}

TEST(DataServiceCoding, RequestContextAndCachePolicyRoundTrip) {
    // Members that are not set leave no key behind, so an empty context is an empty object.
    EXPECT_EQ(JSON(AdapterRequestContext{}), JSON::object());
    AdapterRequestContext context{CachePolicy::validAt(5, CachePolicy::cacheAndNetwork()), AdapterRequestPriority::high,
                                  ObservabilityContext{"root", true, std::nullopt}};
    JSON json = context;
    EXPECT_EQ(json["cachePolicy"]["basePolicy"]["staleDurationSeconds"], nullptr);
    EXPECT_EQ(json["observabilityContext"], (JSON{{"rootId", "root"}, {"isRootActivitySampled", true}}));
    EXPECT_EQ(json.get<AdapterRequestContext>(), context);

    // A stale duration of the wrong type is treated as unset here, because this policy can do
    // without one. In the same way an unknown base policy is dropped from "valid-at" below, while
    // an unknown type at the top level is refused.
    EXPECT_EQ(CachePolicy::fromJSON({{"type", "cache-and-network"}, {"staleDurationSeconds", "10"}}),
              CachePolicy::cacheAndNetwork());
    EXPECT_EQ(CachePolicy::fromJSON({{"type", "valid-at"}, {"timestamp", 1}, {"basePolicy", {{"type", "bogus"}}}}),
              CachePolicy::validAt(1));
    // Type names are matched with their case.
    for (const char* type : {"bogus", "Cache-Then-Network"}) {
        EXPECT_THROW(CachePolicy::fromJSON({{"type", type}}), JSON::exception) << type;
    }
    // This policy cannot do without its duration, so leaving it out is an error.
    EXPECT_THROW(CachePolicy::fromJSON({{"type", "stale-while-revalidate"}}), JSON::exception);
}

// Integer members of what the worker sends are taken exactly or refused, never cast into range.
TEST(DataServiceCoding, IntegerMembersFromTheWorkerAreExactOrRefused) {
    // A fraction, two numbers far out of range, a Boolean, a string, and 2^63, which is one more
    // than the largest signed 64-bit integer.
    const std::vector<JSON> refused{1.9, 1e300, -1e300, true, "7", 9223372036854775808u};
    for (const auto& value : refused) {
        EXPECT_THROW(CachePolicy::fromJSON({{"type", "stale-while-revalidate"}, {"staleDurationSeconds", value}}),
                     JSON::exception)
            << value;
        EXPECT_THROW((JSON{{"id", "a"}, {"state", "pending"}, {"operationType", "delete"}, {"timestamp", value}}
                          .get<DraftQueueItem>()),
                     JSON::exception)
            << value;
        // The same values do not throw where the duration is optional: the policy is read as if
        // none had been given.
        EXPECT_EQ(CachePolicy::fromJSON({{"type", "cache-and-network"}, {"staleDurationSeconds", value}}),
                  CachePolicy::cacheAndNetwork())
            << value;
    }
    // This is 2^32 + 200, which would turn into the plausible status 200 if it were cut to 32
    // bits.
    EXPECT_THROW((JSON{{"status", 4294967496}, {"headers", JSON::object()}}.get<Response>()), JSON::exception);
    EXPECT_EQ((JSON{{"status", 204}, {"headers", JSON::object()}}.get<Response>().status), 204);
    // A negative whole number is in range, so it is kept as it is.
    EXPECT_EQ(CachePolicy::fromJSON({{"type", "stale-while-revalidate"}, {"staleDurationSeconds", -5}}),
              CachePolicy::staleWhileRevalidate(-5));
}

TEST(DataServiceErrors, SameTextDifferentCaseIsNotEqual) {
    auto text = DataServiceError::executeAdapter("x");
    auto json = DataServiceError::executeAdapterJSON("x");
    // The description does not show which case an error is, so code that must tell the two apart
    // has to compare the errors and not their texts.
    EXPECT_EQ(text.description(), json.description());
    EXPECT_FALSE(text == json);
}

TEST_F(DataServiceTest, InvokeResultsReachTheCallbackExactlyOnce) {
    auto service = makeService();
    const std::vector<std::pair<std::string, JSON>> cases = {
        {"answer", {{"ok", {{"config", "{\"a\":1}"}}}}},
        {"error", {{"error", "executeAdapter error - bad"}}},
        {"networkError", {{"error", "executeAdapter error - Network error: offline"}}},
        {"throw", {{"error", "executeAdapter error - boom"}}},
        {"empty", {{"ok", JSON::object()}}},
        // Data nested deeper than JSON is read: not an empty success, which would pass for "nothing found".
        {"deep", {{"error", "executeAdapter error - .unknown"}}},
        {"twice", {{"ok", {{"n", 1}}}}},
        // No answer at all is the library's empty answer.
        {"none", {{"ok", JSON::object()}}},
        {"undefined", {{"ok", JSON::object()}}},
    };
    for (const auto& [adapterId, expected] : cases) {
        auto events = std::make_shared<Events>();
        service->invokeAdapter(adapterId, "{\"a\":1}", collect(events));
        // Waits for the first answer only. The flush and the empty block on the callback queue
        // then give a second one time to arrive, so the exact comparison would catch the {"n": 2}
        // that "twice" sends after {"n": 1}.
        ASSERT_TRUE(events->waitFor(1)) << adapterId;
        flush();
        service->callbackQueue()->sync([] {});
        EXPECT_EQ(events->values(), std::vector<JSON>{expected}) << adapterId;
    }
}

// Answers the engine cannot turn into JSON text are failures that say why, never the empty success that a
// lookup would take for "nothing found".
TEST_F(DataServiceTest, AnAnswerWithoutJSONTextIsAFailureThatSaysWhy) {
    auto service = makeService();
    // The first three texts end in the message of the engine's own exception and so depend on the
    // engine. JSON.stringify raises nothing for a function but gives undefined, so there the
    // service supplies the words.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"deeper", "executeAdapter error - The adapter's answer could not be read: Maximum call stack size exceeded."},
        {"cycle", "executeAdapter error - The adapter's answer could not be read: JSON.stringify cannot serialize "
                  "cyclic structures."},
        {"bigint", "executeAdapter error - The adapter's answer could not be read: JSON.stringify cannot serialize "
                   "BigInt."},
        {"function", "executeAdapter error - The adapter's answer could not be read: it has no JSON form."},
    };
    for (const auto& [adapterId, expected] : cases) {
        auto events = std::make_shared<Events>();
        service->invokeAdapter(adapterId, "{}", collect(events));
        ASSERT_TRUE(events->waitFor(1)) << adapterId;
        EXPECT_EQ(events->values(), (std::vector<JSON>{JSON{{"error", expected}}})) << adapterId;
        // The answer made for a reader of the text is the same failure.
        auto read = std::make_shared<Events>();
        service->invokeAdapterForAnswer(adapterId, "{}", std::nullopt, [read](AdapterAnswer answer) {
            // Reading "text" here would mean the failure was passed on as if the library had
            // answered, and the comparison below would fail.
            read->add(answer.answerText() ? "text" : std::move(answer).result().error()->description());
        });
        ASSERT_TRUE(read->waitFor(1)) << adapterId;
        EXPECT_EQ(read->values(), std::vector<JSON>{expected}) << adapterId;
    }
}

TEST_F(DataServiceTest, HeldCallbacksAnswerTheirOwnInvokeOnceAlsoAfterTheServiceIsGone) {
    auto service = makeService();
    std::vector<std::shared_ptr<Events>> answers;
    for (int i = 0; i < 3; ++i) {
        answers.push_back(std::make_shared<Events>());
        // The loop index serves as the config, which lets the script find the callback that
        // belongs to each invoke.
        service->invokeAdapter("hold", std::to_string(i), collect(answers.back()));
    }
    ASSERT_TRUE(reports->waitFor(3));
    // The invokes reach the library in any order: each is answered by its config.
    evaluate(
        "function answer(config, n) { held.find(h => h.config === config).callback({data: {n: n}}); }"
        "answer('1', 1); answer('0', 0); answer('1', -1);");
    ASSERT_TRUE(answers[0]->waitFor(1));
    ASSERT_TRUE(answers[1]->waitFor(1));
    service->callbackQueue()->sync([] {});
    // Drops the test's reference while invoke 2 is still unanswered; its callback must still
    // deliver.
    service.reset();
    evaluate("answer('2', 2); answer('2', -2);");
    ASSERT_TRUE(answers[2]->waitFor(1));
    flush();
    // Each list must hold its own index and nothing else: -1 or -2 would be a second answer let
    // through, and another index would be an answer given to the wrong invoke.
    for (int i = 0; i < 3; ++i) {
        const JSON expected = {{"ok", {{"n", i}}}};
        EXPECT_EQ(answers[i]->values(), std::vector<JSON>{expected}) << i;
    }
}

TEST_F(DataServiceTest, PassesTheRequestContextAsAnObject) {
    auto service = makeService();
    service->invokeAdapter("answer", "{}", AdapterRequestContext{CachePolicy::noCache(), std::nullopt, std::nullopt},
                           collect(results));
    ASSERT_TRUE(results->waitFor(1));
    ASSERT_TRUE(reports->waitFor(1));
    // The library reports the context as it received it, so a context passed as JSON text would
    // not match. The two members left unset have no keys.
    EXPECT_EQ(reports->values()[0]["context"], (JSON{{"cachePolicy", {{"type", "no-cache"}}}}));
}

TEST_F(DataServiceTest, RecordedCallsReplayInOrderOnceTheWorkerIsAttached) {
    auto batching = BatchingDataService::create();
    auto ttl = std::make_shared<Events>();
    // Recorded first but expected last: the replay sends the time-to-live settings, then the
    // invokes in their recorded order, then the subscriptions.
    batching->subscribeToAdapter("live", "{}", collect(results));
    auto cancelled = batching->subscribeToAdapter("cancelled", "{}", collect(results));
    // Cancelled before the hand-over, so the library must not see this subscription at all.
    cancelled();
    batching->invokeAdapter("answer", "A", collect(results));
    batching->setUiApiRecordTTL(1, [ttl] { ttl->add(1); });
    // Replaces the value recorded just before: only 2 reaches the library, yet the completions of
    // both calls must run.
    batching->setUiApiRecordTTL(2, [ttl] { ttl->add(2); });
    batching->setMetadataTTL(3, [ttl] { ttl->add(3); });
    batching->invokeAdapterWithDraftToReplace("replace", "{}", "draft1", collect(results));
    batching->createContentVersion(
        CreateContentVersionConfig{"Title", "About", "069", "abc", std::nullopt, std::nullopt}, std::nullopt,
        collect(results));

    auto service = makeService(batching->takeState());

    // Four answers are due: the invoke, the draft replacement, the upload and the first snapshot
    // of "live".
    ASSERT_TRUE(results->waitFor(4));
    ASSERT_TRUE(ttl->waitFor(3));
    EXPECT_EQ(global("calls"), JSON::array({"setUiApiRecordTTL:2", "setMetadataTTL:3", "invokeAdapter:answer",
                                            "invokeAdapterWithDraftToReplace:replace:draft1",
                                            "invokeAdapter:createContentVersion", "subscribeToAdapter:live"}));
    std::vector<int> completions;
    for (const auto& value : ttl->values()) completions.push_back(value.get<int>());
    // Sorted because the test promises no order among the completions.
    std::sort(completions.begin(), completions.end());
    EXPECT_EQ(completions, (std::vector<int>{1, 2, 3}));
    // Taking the state emptied the substitute, so a second take finds no subscription to replay
    // twice.
    EXPECT_EQ(batching->takeState().subscriptions.size(), 0u);
}

TEST_F(DataServiceTest, ReplayedInvokesTakeSlotsOfTheSharedQueue) {
    auto holder = makeService();
    std::vector<std::shared_ptr<Events>> held;
    // Fills every slot of the queue with invokes that stay open until the test answers them.
    for (int i = 0; i < SharedPriorityQueue::maxConcurrentOperations; ++i) {
        held.push_back(std::make_shared<Events>());
        holder->invokeAdapter("hold", std::to_string(i), collect(held.back()));
    }
    // All the slots must be taken before the replay starts, or the replayed invoke could slip into
    // a free one.
    ASSERT_TRUE(reports->waitFor(SharedPriorityQueue::maxConcurrentOperations));
    auto batching = BatchingDataService::create();
    batching->invokeAdapter("answer", "A", collect(results));
    batching->subscribeToAdapter("live", "{}", collect(results));
    auto service = makeService(batching->takeState());
    // Gives a wrongly started call time to show up in `calls`. The count of 5 also shows that the
    // subscription is still waiting.
    evaluate("0");
    EXPECT_EQ(global("calls").size(), 5u) << "a replayed invoke ran without a free slot";
    // One answer frees one slot. The replayed invoke takes it, and the subscription follows, which
    // is why "live" comes last.
    evaluate("held[0].callback({data: {}})");
    ASSERT_TRUE(results->waitFor(2));
    EXPECT_EQ(global("calls"), JSON::array({"invokeAdapter:hold", "invokeAdapter:hold", "invokeAdapter:hold",
                                            "invokeAdapter:hold", "invokeAdapter:hold", "invokeAdapter:answer",
                                            "subscribeToAdapter:live"}));
    // Answers the remaining invokes, because the queue is shared and open ones would keep slots
    // from later tests.
    evaluate("held.slice(1).forEach(h => h.callback({data: {}}))");
    for (const auto& events : held) ASSERT_TRUE(events->waitFor(1));
}

TEST_F(DataServiceTest, ContentUploadStoresTheBytesAndNamesThemByHandle) {
    auto service = makeService();
    // With no file name and no type given, the title serves as the name and the type becomes
    // application/octet-stream. The size of 3 is the length of "abc".
    service->createContentVersion(
        CreateContentVersionConfig{"Title", "About", "069", "abc", std::nullopt, std::nullopt}, std::nullopt,
        collect(results));
    ASSERT_TRUE(results->waitFor(1));
    auto config = JSON::parse(results->values()[0]["ok"]["config"].get<std::string>());
    EXPECT_EQ(config["contentDocumentId"], "069");
    EXPECT_EQ(config["fileData"], (JSON{{"handle", "https://dastrelbinarystore/0"},
                                        {"name", "Title"},
                                        {"isFileReference", true},
                                        {"size", 3},
                                        {"type", "application/octet-stream"}}));
    // The config carries only the handle; the bytes themselves lie in the store under that
    // address.
    EXPECT_EQ(store->items.at("https://dastrelbinarystore/0"), "abc");

    // Given metadata, the call goes through invokeAdapterWithMetadata, whose answer shows the
    // metadata next to the config. A new document has no id yet, so the config must not name one.
    service->createContentDocumentAndVersion({"Doc", "", "xy", "f.png", "image/png"}, Metadata{{"k", "v"}},
                                             collect(results));
    ASSERT_TRUE(results->waitFor(2));
    auto withMetadata = results->values()[1]["ok"];
    EXPECT_EQ(withMetadata["metadata"], (JSON{{"k", "v"}}));
    EXPECT_FALSE(JSON::parse(withMetadata["config"].get<std::string>()).contains("contentDocumentId"));
}

TEST_F(DataServiceTest, ContentUploadFailuresAnswerAtOnce) {
    auto withoutStore = DataService::create(library(), nullptr, {}, 180);
    withoutStore->createContentDocumentAndVersion({"Doc", "", "x", std::nullopt, std::nullopt}, std::nullopt,
                                                  collect(results));
    // Checked without waiting: the failure is delivered before the call returns.
    ASSERT_EQ(results->count(), 1u);
    EXPECT_EQ(results->values()[0]["error"], "data service error - .binaryStoreUnavailable");

    auto service = makeService();
    // The byte FF cannot occur in UTF-8, so this title has no JSON form and building the config
    // fails.
    service->createContentDocumentAndVersion({"bad \xff title", "", "x", std::nullopt, std::nullopt}, std::nullopt,
                                             collect(results));
    ASSERT_EQ(results->count(), 2u);
    EXPECT_EQ(results->values()[1]["error"], "executeAdapter error - unable to build json config");
    EXPECT_TRUE(store->items.empty());
    // The bytes are stored before the config is built, so the failure has to take them out again.
    // The empty map alone would also fit an upload that stored nothing; the one removal shows that
    // the clean-up ran.
    EXPECT_EQ(store->removed.size(), 1u);
}

TEST_F(DataServiceTest, FiveNeverAnsweringInvokesDoNotStallASixth) {
    testing::ManualDispatchClock manual;
    std::vector<std::string> lines;
    // The sink may be called from other threads than the one that reads the lines.
    std::mutex linesMutex;
    DataService::setLogSink([&](const std::string& line) {
        std::lock_guard lock(linesMutex);
        lines.push_back(line);
    });
    auto service = makeService({}, 4);
    for (int i = 0; i < SharedPriorityQueue::maxConcurrentOperations; ++i) {
        service->invokeAdapter("never", "{}", collect(results));
    }
    ASSERT_TRUE(reports->waitFor(SharedPriorityQueue::maxConcurrentOperations));

    // Ten seconds of manual time pass the limit of four for all five invokes at once.
    manual.clock.advanceSeconds(10);
    ASSERT_TRUE(results->waitFor(5));
    for (const auto& value : results->values())
        EXPECT_EQ(value["error"], "executeAdapter error - .executeAdapterTimeout");

    // Can be answered only if the timed-out invokes gave back their slots, since "never" answers
    // none of them.
    service->invokeAdapter("answer", "six", collect(results));
    ASSERT_TRUE(results->waitFor(6));
    EXPECT_EQ(results->values()[5], (JSON{{"ok", {{"config", "six"}}}}));
    // The sink refers to local variables, so it has to go before they do.
    DataService::setLogSink({});
    std::lock_guard lock(linesMutex);
    ASSERT_EQ(lines.size(), 5u);
    // The log names the adapter but masks the config.
    EXPECT_EQ(lines[0], "Dastrel failed to emit in a timely manner for never config: <private>");
}

TEST_F(DataServiceTest, SilentSubscriptionTimesOutOnceAndStillReceivesLaterSnapshots) {
    testing::ManualDispatchClock manual;
    DataService::setLogSink([](const std::string&) {});
    auto service = makeService({}, 4);
    service->subscribeToAdapter("silent", "{}", collect(results));
    ASSERT_TRUE(reports->waitFor(1));
    // The report is sent from inside the library call; this lets that call return before the clock
    // moves.
    evaluate("0");
    manual.clock.advanceSeconds(5);
    ASSERT_TRUE(results->waitFor(1));
    // Passes the limit a second time. Another timeout would add a third entry to the results,
    // which are compared exactly.
    manual.clock.advanceSeconds(5);
    // Unlike an invoke, a subscription stays open after its timeout, so a late snapshot is still
    // delivered.
    evaluate("subscribers.silent({data: {late: true}})");
    ASSERT_TRUE(results->waitFor(2));
    DataService::setLogSink({});
    EXPECT_EQ(results->values(), (std::vector<JSON>{{{"error", "executeAdapter error - .executeAdapterTimeout"}},
                                                    {{"ok", {{"late", true}}}}}));
}

TEST_F(DataServiceTest, UnsubscribeRunsTheScriptFunctionOnceHoweverOftenItIsCalled) {
    auto service = makeService();
    auto unsubscribe = service->subscribeToAdapter("live", "{}", collect(results));
    ASSERT_TRUE(results->waitFor(1));
    // Three calls in all, two of which may run at the same moment on different threads; the script
    // function must run once.
    std::thread other(unsubscribe);
    unsubscribe();
    unsubscribe();
    other.join();
    flush();
    EXPECT_EQ(global("unsubscribed"), (JSON{{"live", 1}}));
    // Unsubscribing also removes the entry from the service, so a later hand-over would not bring
    // the subscription back.
    EXPECT_TRUE(service->takeState().subscriptions.empty());
}

TEST_F(DataServiceTest, ExecuteAdapterStopsAfterTheCallbackSaysSo) {
    auto service = makeService();
    service->executeAdapter("live", "{}", [events = results](AdapterResult result) {
        events->add(result.isSuccess());
        // True asks the service to end the subscription after this answer.
        return true;
    });
    ASSERT_TRUE(results->waitFor(1));
    // Sends a second snapshot without waiting for the unsubscribe, so the callback must be left
    // alone whether or not the script function has run yet.
    evaluate("subscribers.live({data: {snapshot: 2}})");
    flush();
    // The callback may still have been returning its answer: once it has, let the unsubscribe it asked
    // for run.
    service->callbackQueue()->sync([] {});
    flush();
    EXPECT_EQ(results->count(), 1u);
    EXPECT_EQ(global("unsubscribed"), (JSON{{"live", 1}}));
}

TEST_F(DataServiceTest, TimeToLiveCompletionRunsWhenThePromiseIsRejected) {
    auto service = makeService();
    auto done = std::make_shared<Events>();
    // The library answers a negative value with a rejected promise and the other setter with a
    // resolved one. The completion carries no result, so it runs in both cases.
    service->setMetadataTTL(-1, [done] { done->add(); });
    service->setUiApiRecordTTL(60, [done] { done->add(); });
    ASSERT_TRUE(done->waitFor(2));
    // One more script turn, so that a completion called twice would be counted.
    evaluate("0");
    EXPECT_EQ(done->count(), 2u);
}

TEST_F(DataServiceTest, PublisherDeliversSnapshotsFailuresAndEndsOnCancel) {
    auto service = makeService();
    auto completions = std::make_shared<Events>();
    auto cancellable = service->subscribeToAdapterPublisher("live", "{}", std::nullopt)
                           .sink([events = results](const JSON& value) { events->add(value); },
                                 [completions](const platform::reactive::Completion& completion) {
                                     completions->add(completion.error() ? completion.error()->description() : "");
                                 });
    ASSERT_TRUE(results->waitFor(1));
    // A failure reaches the completion handler but does not end the subscription: snapshot 3, sent
    // right after it, still reaches the value handler. The script function runs once the
    // subscription is cancelled.
    evaluate(R"(subscribers.live({error: "gone"}); subscribers.live({data: {snapshot: 3}}))");
    ASSERT_TRUE(completions->waitFor(1));
    ASSERT_TRUE(results->waitFor(2));
    EXPECT_EQ(completions->values()[0], "executeAdapter error - gone");
    cancellable.cancel();
    flush();
    EXPECT_EQ(global("unsubscribed"), (JSON{{"live", 1}}));
}

TEST_F(DataServiceTest, FutureIssuesTheCallWithoutASubscriber) {
    auto service = makeService();
    // No one subscribes to the future, yet the library must receive the call.
    auto future = service->invokeAdapterFuture("answer", "F", std::nullopt);
    ASSERT_TRUE(reports->waitFor(1));
    evaluate("0");
    // Waits for the callback queue, on which the answer arrives, so the result can be read
    // directly below.
    service->callbackQueue()->sync([] {});
    ASSERT_TRUE(future.result().has_value());
    EXPECT_EQ(future.result()->value(), (JSON{{"config", "F"}}));
}

TEST_F(DataServiceTest, BatchingServiceForwardsCallsAfterTheHandOver) {
    auto batching = BatchingDataService::create();
    auto service = makeService(batching->takeState());
    // Made after the state was taken, so no replay contains it; forwardTo has to hand it over. The
    // next call goes straight to the service.
    batching->invokeAdapter("answer", "late", collect(results));
    batching->forwardTo(service);
    batching->invokeAdapter("answer", "later", collect(results));
    ASSERT_TRUE(results->waitFor(2));
    std::vector<JSON> configs;
    for (const auto& value : results->values()) configs.push_back(value["ok"]["config"]);
    // The two calls may be answered in either order.
    std::sort(configs.begin(), configs.end());
    EXPECT_EQ(configs, (std::vector<JSON>{"late", "later"}));
}

// Records each unmapped answer as its text (null when it has none) beside what it maps to.
AdapterAnswerCallback collectAnswers(const std::shared_ptr<Events>& events) {
    return [events, mapped = collect(events)](AdapterAnswer answer) {
        // The text has to be read first, because result() consumes the answer. Each answer
        // therefore adds two events: the text, then the mapped result.
        const auto* text = answer.answerText();
        events->add(JSON{{"text", text ? JSON(*text) : JSON()}});
        mapped(std::move(answer).result());
    };
}

// Unmapped answers carry the library's text when it answered, the made result otherwise; both map to
// what invokeAdapter gives. The substitute replays a recorded call as a made result and forwards later
// calls unmapped.
TEST_F(DataServiceTest, UnmappedAnswersCarryTheLibraryTextOrTheMadeResult) {
    auto batching = BatchingDataService::create();
    auto recorded = std::make_shared<Events>();
    // Recorded while there is no service yet, so it is answered by the replay.
    batching->invokeAdapterForAnswer("answer", "early", std::nullopt, collectAnswers(recorded));
    auto service = makeService(batching->takeState());
    batching->forwardTo(service);
    // "throw" has no text because the library raised an exception in place of answering; its
    // result is made by the service.
    const std::vector<std::pair<std::string, std::vector<JSON>>> cases = {
        {"answer", {{{"text", R"({"data":{"config":"{}"}})"}}, {{"ok", {{"config", "{}"}}}}}},
        {"error", {{{"text", R"({"error":"bad"})"}}, {{"error", "executeAdapter error - bad"}}}},
        {"throw", {{{"text", nullptr}}, {{"error", "executeAdapter error - boom"}}}},
    };
    for (const auto& [adapterId, expected] : cases) {
        // The substitute already forwards at this point, so both must give the same pair of
        // events.
        for (auto* answering : std::vector<AdapterAnswerProviding*>{service.get(), batching.get()}) {
            auto events = std::make_shared<Events>();
            answering->invokeAdapterForAnswer(adapterId, "{}", std::nullopt, collectAnswers(events));
            ASSERT_TRUE(events->waitFor(2)) << adapterId;
            flush();
            service->callbackQueue()->sync([] {});
            EXPECT_EQ(events->values(), expected) << adapterId;
        }
    }
    ASSERT_TRUE(recorded->waitFor(2));
    // The library did answer this call with text, but a replayed call passes on the mapped result
    // alone, hence the null.
    EXPECT_EQ(recorded->values(), (std::vector<JSON>{{{"text", nullptr}}, {{"ok", {{"config", "early"}}}}}));
}

// Calls from several threads while the substitute hands over: each reaches the successor, recorded and
// replayed or forwarded, and none is left in the substitute where nobody would replay it.
TEST(BatchingDataServiceTest, ConcurrentCallersDuringTheHandOverAllReachTheSuccessor) {
    // The outcome depends on how the threads interleave, so the race is run again in fresh rounds.
    constexpr int kRounds = 20;
    constexpr std::size_t kThreads = 8;
    constexpr std::size_t kCallsPerThread = 200;
    for (int round = 0; round < kRounds; ++round) {
        auto substitute = BatchingDataService::create();
        // The successor has no service to forward to either, so it keeps whatever reaches it and
        // the calls can be counted at the end.
        auto successor = BatchingDataService::create();
        std::atomic<std::size_t> made{0};
        std::vector<std::thread> callers;
        for (std::size_t thread = 0; thread < kThreads; ++thread) {
            callers.emplace_back([&, thread] {
                for (std::size_t i = 0; i < kCallsPerThread; ++i) {
                    // Each thread alternates between the two kinds, and neighbouring threads start
                    // with different ones, so both kinds are under way during the hand-over.
                    if ((thread + i) % 2 == 0) {
                        substitute->invokeAdapter("getRecord", "{}", std::nullopt, [](const AdapterResult&) {});
                    } else {
                        substitute->subscribeToAdapter("getRecord", "{}", std::nullopt, [](const AdapterResult&) {});
                    }
                    ++made;
                }
            });
        }
        while (made < kThreads * kCallsPerThread / 2) std::this_thread::yield();
        // Starts once at least 800 of the 1600 calls have returned, so some are already recorded
        // while others may still be coming in.
        substitute->forwardTo(successor);
        for (auto& caller : callers) caller.join();
        const auto reached = successor->takeState();
        // Recorded invokes and subscriptions are kept in separate lists. Their sum must be exactly
        // 1600: less would be a lost call, more a call both replayed and forwarded.
        ASSERT_EQ(reached.mutatingSubscriptions.size() + reached.subscriptions.size(), kThreads * kCallsPerThread)
            << "round " << round;
    }
}

TEST_F(DataServiceTest, WireSubscriptionCallsAFunctionThatArrivesAfterCancellationOnce) {
    // A queue of its own, so the wait below covers the operations of this test alone.
    auto queue = std::make_shared<platform::dispatch::OperationQueue>();
    auto wire = WireSubscription::make("a", "{}", std::nullopt, queue);
    auto cleanups = std::make_shared<Events>();
    auto handle = wire->cleanupHandle();
    // Cancels before there is anything to call. Both functions set afterwards must therefore run
    // as they arrive, since no later cancellation can be counted on.
    handle();
    wire->setCleanupFunc([cleanups] { cleanups->add(); });
    wire->setUnsubscribeFunc(evaluate("(function() { unsubscribed.late = (unsubscribed.late || 0) + 1; })"));
    // A second cancellation, after both functions are known, must not run either of them again.
    handle();
    queue->waitUntilAllOperationsAreFinished();
    evaluate("0");
    EXPECT_EQ(global("unsubscribed"), (JSON{{"late", 1}}));
    EXPECT_EQ(cleanups->count(), 1u);
}

TEST(WireProviderErrorTest, EqualByCaseAndPayload) {
    EXPECT_EQ(WireProviderError::jsException("a"), WireProviderError::jsException("a"));
    EXPECT_FALSE(WireProviderError::jsException("a") == WireProviderError::jsException("b"));
    // The same payload under another case is a different error.
    EXPECT_FALSE(WireProviderError::jsException("a") == WireProviderError::missingJSObject("a"));
    // A case without a payload is described by its bare name.
    EXPECT_EQ(WireProviderError::wiresNotFound().description(), "wiresNotFound");
}

}  // namespace
}  // namespace dastrel
