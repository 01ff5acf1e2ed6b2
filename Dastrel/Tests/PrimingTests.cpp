/*
 * Checks how priming errors are decoded from JSON and how the priming service drives a script-side
 * session and carries its events back. The fixture evaluates a small script on the worker's queue,
 * builds the service from the resulting value, and reads the script's `log` array to see what
 * arrived. Service and session calls answer through completions, which the helpers turn into
 * blocking waits of at most ten seconds. Events raised by the script travel the other way, into a
 * recording handler that stores them as text.
 */
#include "Dastrel/Sources/Priming/PrimingError.h"
#include "Dastrel/Sources/Priming/WorkerPrimingService.h"
#include "Platform/Foundation/JSON.h"
#include "Platform/Script/ScriptContext.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <future>
#include <mutex>
#include <thread>

namespace dastrel {
namespace {

using platform::foundation::JSON;
using platform::foundation::Result;
using platform::script::ScriptContext;
using platform::script::ScriptValue;
using Code = PrimingError::ErrorCode;

// Leniency covers only a code that is a string but not a known one: "throttled" decodes to
// unknown, while errorCodeFromRawValue reports the same text as having no match.
TEST(PrimingErrorTest, DecodesWithALenientCode) {
    auto canceled = JSON::parse(R"({"code": "canceled", "message": "stopped", "ids": ["001"]})").get<PrimingError>();
    EXPECT_EQ(canceled, PrimingError(Code::canceled, "stopped", {"001"}));

    auto throttled = JSON::parse(R"({"code": "throttled", "message": "m", "ids": []})").get<PrimingError>();
    EXPECT_EQ(throttled.code, Code::unknown);
    EXPECT_FALSE(errorCodeFromRawValue("throttled"));
    EXPECT_EQ(errorCodeFromRawValue("service-unavailable"), Code::serviceUnavailable);

    // The shape itself stays strict. In turn: ids missing, a numeric code, a number among the ids,
    // and a value that is not an object.
    for (const char* text : {R"({"code": "canceled", "message": "m"})", R"({"code": 3, "message": "m", "ids": []})",
                             R"({"code": "canceled", "message": "m", "ids": [1]})", R"("plain")"}) {
        EXPECT_THROW(JSON::parse(text).get<PrimingError>(), JSON::exception) << text;
    }
}

// Records a handler's events in arrival order.
class RecordingEventHandler : public PrimingEventHandler {
public:
    // Flattens the event to one line for plain string comparison: ids 001 and 002 become "primed
    // 001 002".
    void onPrimed(const std::vector<std::string>& ids) override {
        std::string text = "primed";
        for (const auto& id : ids) text += " " + id;
        add(text);
    }
    // The ids follow the message, so an error without ids ends at the message, as in "error
    // not-found gone".
    void onError(const PrimingError& error) override {
        std::string text = "error " + rawValue(error.code) + " " + error.message;
        for (const auto& id : error.ids) text += " " + id;
        add(text);
    }
    // Events that arrived before the call count too, because the predicate is checked before
    // sleeping. On timeout it returns what has arrived so far, so the caller must check the size
    // before indexing.
    std::vector<std::string> waitFor(std::size_t count) {
        std::unique_lock lock(mutex_);
        arrived_.wait_for(lock, std::chrono::seconds(10), [&] { return events_.size() >= count; });
        return events_;
    }

private:
    void add(std::string event) {
        std::lock_guard lock(mutex_);
        events_.push_back(std::move(event));
        arrived_.notify_all();
    }

    std::mutex mutex_;
    std::condition_variable arrived_;
    std::vector<std::string> events_;
};

// Records a failure and then throws, since ADD_FAILURE alone would let the test run on without a
// value. get() leaves the future without a state, so each future can be awaited once.
template <class T>
T await(std::future<T>& future) {
    if (future.wait_for(std::chrono::seconds(10)) != std::future_status::ready) {
        ADD_FAILURE() << "no answer";
        throw std::runtime_error("timed out");
    }
    return future.get();
}

// A worker whose priming API is played by a small script: the session records each unit of work as
// JSON in `log` and runs the events the work asks for.
class WorkerPrimingTest : public ::testing::Test {
protected:
    // The script declares `log` with var so that it becomes a property of the global object, where
    // log() looks it up. The fake session assigns work.type before it logs the work, which lets a
    // test see whether the script can alter what it was handed. A record type named "Events" is
    // the trigger for the series of callbacks.
    void SetUp() override {
        environment = evaluate(R"(
            var log = [];
            ({dastrelWorkerApi: {
                createPrimingSession(config) {
                    log.push('config handler ' + typeof config.primingEventHandler);
                    const handler = config.primingEventHandler;
                    return {
                        enqueue(work) {
                            work.type = 'changed by script';
                            log.push(JSON.stringify(work));
                            if (work.records.Events) {
                                handler.onPrimed(['001', '002']);
                                handler.onError({code: 'throttled', message: 'slow down', ids: ['003']});
                                handler.onError('plain text');
                                handler.onError({code: 'not-found', message: 'gone', ids: []});
                                handler.onPrimed('not a list');
                                handler.onPrimed(['004']);
                            }
                        },
                        cancel() { log.push('cancel'); },
                    };
                }
            }})
        )");
        // The service is built on the worker's queue because make inspects a script value. A
        // failed assertion here keeps the test body from running with a null service.
        service = worker->queue()->sync([&] { return WorkerPrimingService::make(environment); });
        ASSERT_TRUE(service);
    }

    ScriptValue evaluate(const std::string& script) {
        return worker->queue()->sync([&] { return worker->evaluate(script); });
    }
    // Reads the array on the worker's queue and converts it there, so only plain strings leave the
    // queue.
    std::vector<std::string> log() {
        return worker->queue()->sync([&] {
            auto json = worker->globalObject().property("log").toJSON();
            return json->get<std::vector<std::string>>();
        });
    }

    // Goes through whatever `service` currently holds, so a test can swap the service first. A
    // failed creation becomes a null pointer, which callers must check.
    std::shared_ptr<PrimingSession> createSession(std::shared_ptr<PrimingEventHandler> handler) {
        std::promise<Result<std::shared_ptr<PrimingSession>>> answer;
        auto future = answer.get_future();
        service->createPrimingSession(PrimingSessionConfig(std::move(handler)),
                                      [&](const auto& result) { answer.set_value(result); });
        auto result = await(future);
        return result.isSuccess() ? result.value() : nullptr;
    }

    // Hands `call` a completion and blocks until it is invoked. The completion may be invoked only
    // once: a second set_value on the promise throws.
    static Result<void> run(const std::function<void(PrimingSession::Completion)>& call) {
        std::promise<Result<void>> answer;
        auto future = answer.get_future();
        call([&](const Result<void>& result) { answer.set_value(result); });
        return await(future);
    }

    // Declared first and therefore destroyed last, after the service and the script value that
    // came from this context.
    std::shared_ptr<ScriptContext> worker = ScriptContext::create("test.priming-worker");
    ScriptValue environment;
    std::shared_ptr<WorkerPrimingService> service;
};

// The scripts fail one step further each time: no API property, an API that is not an object, no
// factory, and a factory that is not a function. The empty ScriptValue belongs to no context, so
// it is tried without the queue.
TEST_F(WorkerPrimingTest, ServiceNeedsTheFactoryOfTheWorkerApi) {
    for (const char* script : {"({})", "({dastrelWorkerApi: 5})", "({dastrelWorkerApi: {}})",
                               "({dastrelWorkerApi: {createPrimingSession: 'no'}})"}) {
        auto value = evaluate(script);
        EXPECT_FALSE(worker->queue()->sync([&] { return WorkerPrimingService::make(value); })) << script;
    }
    EXPECT_FALSE(WorkerPrimingService::make(ScriptValue()));
}

// The two enqueues and the cancel must leave one line each after the config line; an empty request
// is still delivered, with empty records. The logged type is still "record-fields" although the
// script assigned to it just before logging, so that assignment must have no effect. Parsing both
// sides keeps the comparison independent of key order.
TEST_F(WorkerPrimingTest, EnqueueAndCancelReachTheSessionAsUnitsOfWork) {
    auto withoutHandler = createSession(nullptr);
    ASSERT_TRUE(withoutHandler);
    PrimingRequest request{{"Account", {{"001", "002"}, {"Name"}}}, {"Contact", {{"003"}, {"Email", "Phone"}}}};
    EXPECT_TRUE(run([&](auto done) { withoutHandler->enqueue(request, done); }).isSuccess());
    EXPECT_TRUE(run([&](auto done) { withoutHandler->enqueue({}, done); }).isSuccess());
    EXPECT_TRUE(run([&](auto done) { withoutHandler->cancel(done); }).isSuccess());

    auto lines = log();
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[0], "config handler undefined");
    EXPECT_EQ(JSON::parse(lines[1]), JSON::parse(R"({"type": "record-fields", "records": {
        "Account": {"ids": ["001", "002"], "fields": ["Name"]},
        "Contact": {"ids": ["003"], "fields": ["Email", "Phone"]}}})"));
    EXPECT_EQ(JSON::parse(lines[2]), JSON::parse(R"({"type": "record-fields", "records": {}})"));
    EXPECT_EQ(lines[3], "cancel");
}

TEST_F(WorkerPrimingTest, EventsArriveInOrderWithErrorsMapped) {
    auto handler = std::make_shared<RecordingEventHandler>();
    auto session = createSession(handler);
    ASSERT_TRUE(session);
    EXPECT_TRUE(run([&](auto done) { session->enqueue({{"Events", {{"e"}, {"f"}}}}, done); }).isSuccess());

    // Waits for the events separately from the enqueue's completion, so the test does not depend
    // on which comes first.
    auto events = handler->waitFor(6);
    ASSERT_EQ(events.size(), 6u);
    EXPECT_EQ(events[0], "primed 001 002");
    EXPECT_EQ(events[1], "error unknown slow down 003");
    // A bare string carries no code or ids, so it arrives as an unknown error. Only the prefix is
    // checked, leaving the message wording free. The same goes for 'not a list' below, which turns
    // a malformed onPrimed into an error and does not stop the event after it.
    EXPECT_TRUE(events[2].starts_with("error unknown ")) << events[2];
    EXPECT_EQ(events[3], "error not-found gone");
    EXPECT_TRUE(events[4].starts_with("error unknown ")) << events[4];
    EXPECT_EQ(events[5], "primed 004");
    EXPECT_EQ(log()[0], "config handler object");
}

TEST_F(WorkerPrimingTest, ScriptFailuresFailTheCall) {
    auto throwing = evaluate("({dastrelWorkerApi: {createPrimingSession() { throw new Error('no priming'); }}})");
    auto failingService = worker->queue()->sync([&] { return WorkerPrimingService::make(throwing); });
    std::promise<Result<std::shared_ptr<PrimingSession>>> answer;
    auto future = answer.get_future();
    failingService->createPrimingSession(PrimingSessionConfig(), [&](const auto& result) { answer.set_value(result); });
    auto result = await(future);
    ASSERT_TRUE(result.isFailure());
    // The cast both checks the concrete error type and gives access to its fields. The expected
    // message is the service's own, not the script's 'no priming'.
    const auto* error = dynamic_cast<const PrimingError*>(result.error().get());
    ASSERT_TRUE(error);
    EXPECT_EQ(*error, PrimingError(Code::unknown, "Unable to create priming session"));

    // A factory that returns undefined still gives a session, whose calls then fail.
    auto undefinedSession = evaluate("({dastrelWorkerApi: {createPrimingSession() {}}})");
    service = worker->queue()->sync([&] { return WorkerPrimingService::make(undefinedSession); });
    auto session = createSession(nullptr);
    ASSERT_TRUE(session);
    auto enqueued = run([&](auto done) { session->enqueue({}, done); });
    ASSERT_TRUE(enqueued.isFailure());
    EXPECT_EQ(dynamic_cast<const PrimingError*>(enqueued.error().get())->code, Code::unknown);

    // The worker's queue may still hold the context for the end of the block that answered the enqueue;
    // the cancel must find it gone.
    std::weak_ptr<ScriptContext> gone = worker;
    worker.reset();
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    // Polls because the last reference may be dropped on another thread. The context expires while
    // the fixture's script value, the service and the session are still alive, so none of them may
    // own it.
    while (!gone.expired() && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_TRUE(gone.expired());
    auto cancelled = run([&](auto done) { session->cancel(done); });
    ASSERT_TRUE(cancelled.isFailure());
    // With the context alive the enqueue failed as unknown; with it gone the code must be
    // serviceUnavailable, which lets callers tell the two apart.
    EXPECT_EQ(dynamic_cast<const PrimingError*>(cancelled.error().get())->code, Code::serviceUnavailable);
}

}  // namespace
}  // namespace dastrel
