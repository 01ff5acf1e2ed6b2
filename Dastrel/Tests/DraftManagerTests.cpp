// The draft managers against a small script object playing the worker's draft manager.
#include "Dastrel/Sources/Core/BatchingDraftManager.h"
#include "Dastrel/Sources/Core/DraftManager.h"
#include "Dastrel/Sources/Core/DraftManagerNativeError.h"
#include "Dastrel/Tests/WorkerScriptFixture.h"
#include "Platform/Foundation/JSON.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace dastrel {
namespace {

using platform::dispatch::DispatchQueue;
using platform::foundation::JSON;
using platform::foundation::Result;
using testing::Events;

// Stands in for the worker's draft manager. Each method its callers use logs its name and
// arguments in draftCalls, so a test can check which calls arrived and in what order. The answers
// differ on purpose: resolved promises, a rejection with undefined, a rejection with a string, a
// thrown Error, an item with an unusable state, and a setMetadata that returns a plain object
// instead of a promise.
constexpr const char* kDraftManager = R"(
var draftCalls = [];
var listener = null;
var executor = null;
var executorUnsubscribed = 0;
function item(id) { return {id: id, state: "pending", operationType: "update", timestamp: 5, metadata: {DASTREL_ACTION_METADATA_API_NAME: "Account"}}; }
var draftManager = {
  getQueue() { draftCalls.push("getQueue"); return Promise.resolve({queueState: "stopped", items: [item("a")]}); },
  removeDraftAction(id) {
    draftCalls.push("removeDraftAction:" + id);
    return id === "missing" ? Promise.reject(undefined) : Promise.resolve({queueState: "started", items: []});
  },
  replaceAction(a, b) { draftCalls.push("replaceAction:" + a + "," + b); return Promise.resolve({id: a, state: "bogus"}); },
  mergeActions(target, source) { draftCalls.push("mergeActions:" + target + "," + source); return Promise.resolve(item(target)); },
  setMetadata(id, metadata) { draftCalls.push("setMetadata:" + id); return item(id); },
  startQueue() { draftCalls.push("startQueue"); },
  stopQueue() { draftCalls.push("stopQueue"); },
  addCustomAction(handler, targetId, empty, metadata) {
    draftCalls.push("addCustomAction:" + handler + ":" + targetId);
    if (targetId === "throw") throw new Error("no");
    return Promise.reject("quota");
  },
  setCustomActionExecutor(handler, fn) {
    draftCalls.push("setCustomActionExecutor:" + handler);
    executor = fn;
    return Promise.resolve(function() { executorUnsubscribed++; });
  },
  registerDraftQueueChangedListener(fn) { listener = fn; return function() {}; },
};
)";

// Records each result as {"ok": value} or {"error": description}.
template <class T>
std::function<void(Result<T>)> collect(const std::shared_ptr<Events>& events) {
    // The callback holds its own reference to the events, so an answer that arrives late still has
    // somewhere to go.
    return [events](Result<T> result) {
        // Failure is tested first because value() is only meaningful on a success.
        if (result.isFailure()) {
            events->add(JSON{{"error", result.error()->description()}});
        } else if constexpr (std::is_void_v<T>) {
            // A void result has no value to store, so null stands for success and keeps the same
            // "ok" key as the other cases.
            events->add(JSON{{"ok", nullptr}});
        } else {
            events->add(JSON{{"ok", JSON(result.value())}});
        }
    };
}

class DraftManagerTest : public testing::WorkerScriptFixture {
protected:
    // The script has to run before makeManager evaluates "draftManager". The fixture is built anew
    // for each test, so the call log and counters start from their initial values.
    DraftManagerTest() { evaluate(kDraftManager); }

    // Without a batch the manager starts with nothing to replay. Tests of the hand-over pass the
    // calls recorded by a BatchingDraftManager.
    std::shared_ptr<DraftManager> makeManager(std::shared_ptr<DraftManagerBatch> batch = nullptr) {
        return DraftManager::create(evaluate("draftManager"), std::move(batch), queue);
    }

    std::shared_ptr<DispatchQueue> queue = DispatchQueue::makeSerial("test.worker-environments");
    std::shared_ptr<Events> results = std::make_shared<Events>();
};

// The checks below index results by call order, so the five answers must arrive in the order the
// calls were made, including that of setMetadata, which has no promise to settle.
TEST_F(DraftManagerTest, PromiseResultsMapToTheirStates) {
    auto manager = makeManager();
    manager->getQueue(collect<DraftManagerState>(results));
    manager->removeItem("missing", collect<DraftManagerState>(results));
    manager->replaceItem("a", "b", collect<DraftQueueItem>(results));
    manager->mergeAction("source", "target", collect<DraftQueueItem>(results));
    manager->setMetadata("m", {{"k", "v"}}, collect<DraftQueueItem>(results));
    ASSERT_TRUE(results->waitFor(5));
    auto values = results->values();
    EXPECT_EQ(values[0]["ok"]["queueState"], "stopped");
    EXPECT_EQ(values[0]["ok"]["items"][0]["id"], "a");
    // The script rejects with undefined, so there is no reason to quote and the generic text is
    // used.
    EXPECT_EQ(values[1], (JSON{{"error", "promiseRejection: An unspecified error occured"}}));
    // The promise resolves, but its item has state "bogus" and no operationType or timestamp. Only
    // the prefix is compared, since the rest is the decoder's own wording.
    EXPECT_TRUE(values[2]["error"].get<std::string>().starts_with("decodingPromiseError: "));
    EXPECT_EQ(values[3]["ok"]["id"], "target");
    EXPECT_EQ(values[4], (JSON{{"error", "unknownError: setMetadata did not return a promise"}}));
    // The C++ call takes source then target, while the script method takes target then source. The
    // log and the returned id both show that the arguments are swapped on the way.
    EXPECT_EQ(global("draftCalls")[3], "mergeActions:target,source");
}

// A rejected promise and a synchronous throw from the script must both end as a promiseRejection.
// If the first call answered twice, its extra answer could take the second slot, where "no" is
// expected.
TEST_F(DraftManagerTest, ExternalActionFailuresAnswerOnce) {
    auto manager = makeManager();
    manager->addExternalAction("rejected", {}, collect<DraftQueueItem>(results));
    manager->addExternalAction("throw", {}, collect<DraftQueueItem>(results));
    ASSERT_TRUE(results->waitFor(2));
    EXPECT_EQ(results->values()[0], (JSON{{"error", "promiseRejection: quota"}}));
    EXPECT_EQ(results->values()[1], (JSON{{"error", "promiseRejection: no"}}));
    EXPECT_EQ(global("draftCalls")[0], "addCustomAction:EXTERNAL_ACTION:rejected");
}

TEST_F(DraftManagerTest, ChangeEventsReachListenersWithTheirItem) {
    auto manager = makeManager();
    auto events = std::make_shared<Events>();
    auto handle =
        manager->registerOnChangedListener([events](const DraftManagerState& state, DraftQueueItemOperationType type,
                                                    const std::optional<DraftQueueItem>& item) {
            // The "api" value separates two cases: null means no item came with the event, while
            // an empty string would mean an item without an API name.
            events->add(JSON{{"items", state.items.size()},
                             {"type", toRawValue(type)},
                             {"api", item ? JSON(item->targetApiName().value_or("")) : JSON(nullptr)}});
        });
    // Three events go out but two are expected. The unknown type "bogus" drops its whole event,
    // while the undecodable item {id: 1} only loses the item, and its "deleted" event is still
    // delivered.
    evaluate(R"(
        listener({queueState: "started", items: [item("a")]}, "added", item("a"));
        listener({queueState: "started", items: []}, "bogus", item("a"));
        listener({queueState: "started", items: []}, "deleted", {id: 1});
    )");
    ASSERT_TRUE(events->waitFor(2));
    (*handle)();
    evaluate(R"(listener({queueState: "started", items: []}, "completed"))");
    // Nothing should arrive after unsubscribing, so there is no event to wait for. Syncing with
    // the notification queue lets a wrongly queued delivery run before the list is compared.
    manager->notificationQueue()->sync([] {});
    EXPECT_EQ(events->values(), (std::vector<JSON>{{{"items", 1}, {"type", "added"}, {"api", "Account"}},
                                                   {{"items", 0}, {"type", "deleted"}, {"api", nullptr}}}));
}

TEST_F(DraftManagerTest, RecordedCallsReplayOnTheWorkerAndListenersMove) {
    auto batching = std::make_shared<BatchingDraftManager>();
    auto events = std::make_shared<Events>();
    auto listen = [events](const char* name) {
        return [events, name](const DraftManagerState&, DraftQueueItemOperationType,
                              const std::optional<DraftQueueItem>&) { events->add(name); };
    };
    auto kept = batching->registerOnChangedListener(listen("kept"));
    auto dropped = batching->registerOnChangedListener(listen("dropped"));
    (*dropped)();
    // Only the last of the start and stop requests survives recording: the replayed log below
    // holds stopQueue and no startQueue.
    batching->startQueue();
    batching->stopQueue();
    batching->getQueue(collect<DraftManagerState>(results));
    // The same removal recorded twice reaches the worker once, yet both callbacks are answered.
    batching->removeItem("x", collect<DraftManagerState>(results));
    batching->removeItem("x", collect<DraftManagerState>(results));
    batching->mergeAction("s", "t", collect<DraftQueueItem>(results));
    batching->setExternalActionExecutor([](const DraftQueueItem&, auto) {}, collect<void>(results));
    batching->setExternalActionExecutor([](const DraftQueueItem&, auto done) { done(CustomActionResult{}); },
                                        collect<void>(results));
    // The first executor registration fails as soon as the second replaces it, before any manager
    // exists. The other callbacks stay pending.
    ASSERT_EQ(results->count(), 1u);
    EXPECT_EQ(results->values()[0], (JSON{{"error", "unknownError: replaced by a later executor registration"}}));

    auto manager = makeManager(batching->batching());
    // Six answers are due: the replaced executor, getQueue, two for the shared removal, the merge
    // and the second executor.
    ASSERT_TRUE(results->waitFor(6));
    // Replay does not follow recording order throughout. The queue state and the executor go
    // first, although the executor was recorded last, and the remaining calls keep their order.
    EXPECT_EQ(global("draftCalls"), JSON::array({"stopQueue", "setCustomActionExecutor:EXTERNAL_ACTION", "getQueue",
                                                 "removeDraftAction:x", "mergeActions:t,s"}));

    // Only "kept" may hear this. Its handle came from the batching manager but must still
    // unsubscribe it after the listener has moved to the real one.
    evaluate(R"(listener({queueState: "started", items: []}, "added"))");
    ASSERT_TRUE(events->waitFor(1));
    (*kept)();
    evaluate(R"(listener({queueState: "started", items: []}, "added"))");
    manager->notificationQueue()->sync([] {});
    EXPECT_EQ(events->values(), std::vector<JSON>{"kept"});
}

TEST_F(DraftManagerTest, TheSubstituteForwardsCallsAfterTheHandOver) {
    auto batching = std::make_shared<BatchingDraftManager>();
    auto events = std::make_shared<Events>();
    auto listen = [events](const char* name) {
        return [events, name](const DraftManagerState&, DraftQueueItemOperationType,
                              const std::optional<DraftQueueItem>&) { events->add(name); };
    };
    auto early = batching->registerOnChangedListener(listen("early"));
    batching->getQueue(collect<DraftManagerState>(results));
    auto manager = makeManager(batching->takeBatch());
    // Recorded between the successor's creation and the hand-over: not lost, not replayed twice.
    batching->removeItem("window", collect<DraftManagerState>(results));
    auto windowed = batching->registerOnChangedListener(listen("window"));
    // Passes on what was recorded after takeBatch, namely the "window" removal and listener. From
    // here on, calls go to the successor directly.
    batching->forwardTo(manager);
    batching->mergeAction("s", "t", collect<DraftQueueItem>(results));
    batching->startQueue();
    auto late = batching->registerOnChangedListener(listen("late"));
    ASSERT_TRUE(results->waitFor(3));
    // startQueue has no callback, so the three results above say nothing about it. One more script
    // run goes in before its log entry is checked.
    evaluate("0");
    EXPECT_EQ(global("draftCalls"),
              JSON::array({"getQueue", "removeDraftAction:window", "mergeActions:t,s", "startQueue"}));

    evaluate(R"(listener({queueState: "started", items: []}, "added"))");
    // One event reaches three listeners: one registered before the batch was taken, one in between
    // and one after forwarding. With "window" removed, the next event adds two more, which makes
    // five.
    ASSERT_TRUE(events->waitFor(3));
    (*windowed)();
    evaluate(R"(listener({queueState: "started", items: []}, "added"))");
    ASSERT_TRUE(events->waitFor(5));
    auto heard = events->values();
    // Sorted so that the check does not depend on the order in which listeners are notified.
    std::sort(heard.begin(), heard.end());
    EXPECT_EQ(heard, (std::vector<JSON>{"early", "early", "late", "late", "window"}));

    // Releases the test's reference to the successor. The error below shows that the substitute
    // does not keep it alive and still answers a call instead of leaving it pending.
    manager.reset();
    auto gone = std::make_shared<Events>();
    batching->getQueue(collect<DraftManagerState>(gone));
    ASSERT_TRUE(gone->waitFor(1));
    EXPECT_EQ(gone->values()[0], (JSON{{"error", "unknownError: The draft manager is gone"}}));
}

TEST_F(DraftManagerTest, ExecutorAnswersTheWorkerOnce) {
    auto manager = makeManager();
    manager->setExternalActionExecutor(
        [](const DraftQueueItem& item, std::function<void(const CustomActionResult&)> done) {
            // Calls done twice with different results. Only the first may reach the worker, so a
            // leaked second answer would show up as an extra FAILURE.
            done(CustomActionResult{});
            done(CustomActionResult{CustomActionResultType::failure,
                                    CustomActionError{CustomActionErrorType::networkError, item.id}});
        },
        collect<void>(results));
    ASSERT_TRUE(results->waitFor(1));
    EXPECT_EQ(results->values()[0], (JSON{{"ok", nullptr}}));
    // The second item has a numeric id and lacks the other fields, so it cannot be decoded. The
    // worker still gets a failure answer for it rather than waiting forever.
    evaluate(R"(executor(item("a"), r => report(r)); executor({id: 2}, r => report(r)))");
    ASSERT_TRUE(reports->waitFor(2));
    evaluate("0");
    auto answers = reports->values();
    ASSERT_EQ(answers.size(), 2u);
    // The two answers may come in either order. Sorting by their text puts the FAILURE object
    // ahead of the SUCCESS one.
    std::sort(answers.begin(), answers.end(), [](const JSON& a, const JSON& b) { return a.dump() < b.dump(); });
    EXPECT_EQ(answers[0], (JSON{{"error", {{"type", "CLIENT_ERROR"}, {"message", "Unable to decode draft item"}}},
                                {"type", "FAILURE"}}));
    EXPECT_EQ(answers[1], (JSON{{"type", "SUCCESS"}}));

    // Registering again must call the unsubscribe function that the script returned for the first
    // executor, which the counter records.
    manager->setExternalActionExecutor([](const DraftQueueItem&, auto) {}, collect<void>(results));
    ASSERT_TRUE(results->waitFor(2));
    EXPECT_EQ(global("executorUnsubscribed"), 1);
}

TEST(DraftQueueModel, DecodingAndComputedFields) {
    // These four fields are enough to decode an item. The optional ones stay empty, and with no
    // metadata there is no target API name either.
    auto item =
        JSON{{"id", "a"}, {"state", "pending"}, {"operationType", "delete"}, {"timestamp", 1}}.get<DraftQueueItem>();
    EXPECT_FALSE(item.targetId || item.metadata || item.error || item.targetApiName());
    // An unknown state makes decoding throw instead of falling back to some default.
    EXPECT_THROW(
        (JSON{{"id", "a"}, {"state", "done"}, {"operationType", "delete"}, {"timestamp", 1}}.get<DraftQueueItem>()),
        JSON::exception);
    // Each body is paired with the number of entries it should yield. A missing body, a JSON
    // object and text that is not JSON all give an empty list without throwing; only an array
    // yields entries.
    const std::vector<std::pair<std::optional<std::string>, std::size_t>> bodies = {
        {std::nullopt, 0}, {R"({"a":1})", 0}, {"not json", 0}, {R"([{"message":"bad"}])", 1}};
    for (const auto& [body, count] : bodies) {
        DraftQueueItemError error{400, {}, false, "Bad Request", body};
        EXPECT_EQ(error.body().size(), count) << body.value_or("none");
    }
    // A default result means success, and its JSON leaves out the error key rather than writing
    // null.
    EXPECT_EQ(JSON(CustomActionResult{}), (JSON{{"type", "SUCCESS"}}));
}

}  // namespace
}  // namespace dastrel
