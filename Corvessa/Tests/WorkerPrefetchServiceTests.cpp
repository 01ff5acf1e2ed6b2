/*
 * Runs the prefetch service against a scripted worker and checks what reaches the caller's
 * handlers, the worker and the log. A test binds the script's `env` object to the service, starts
 * requests, and reads back the handler events, which one mutex-guarded state collects from
 * whichever thread delivers them. The script's `mode` selects the worker's behaviour, so it has to
 * be set before the request it should affect. Script access is a synchronous block on the
 * context's queue, which also makes a trivial script a barrier behind work queued earlier. Waiting
 * stops at the first final state, so tests that must prove nothing came later run a sentinel
 * request before looking again.
 */
#include "Corvessa/Prefetch/PrefetchStatus.h"
#include "Corvessa/Prefetch/WorkerPrefetchService.h"
#include "Corvessa/Tests/CorvessaTestSupport.h"
#include "TestSupport/Host/NetworkTestHostApp.h"
#include "Corvessa/Tests/PageRefSamples.h"
#include "Platform/Foundation/JSON.h"
#include "Platform/Script/ScriptContext.h"
#include "TestSupport/PlatformServer/PlatformServer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <vector>

namespace corvessa {
namespace {

using platform::foundation::JSON;
using platform::foundation::URL;
using platform::script::ScriptContext;
using testing::LogRecorder;

// A worker whose "prefetch" follows the environment contract; `mode` picks how it answers.
const char* const kWorker = R"JS(
var calls = [], cancelled = [], held = {}, imageUrls = [], mode = 'normal';
var env = {
    prefetch: function (id, pageRefs, config, onStatus, onAddressProcessed, onImageUrls) {
        calls.push({id: id, pageRefs: pageRefs, config: config});
        if (mode === 'throws') throw new TypeError('bad');
        if (mode === 'invalid') { onStatus({state: 'finished'}); onAddressProcessed({state: 'completed'}); }
        onStatus({state: 'running'});
        if (mode === 'hold') { held[id] = {onStatus: onStatus, onAddressProcessed: onAddressProcessed}; return; }
        if (mode === 'drop') return;
        pageRefs.forEach(function (p) {
            if (p.type === 'standard__quickAction') onAddressProcessed({state: 'completed', address: p});
            else onAddressProcessed({state: 'rejected', address: p, reasons: ['Unsupported page type']});
        });
        onImageUrls(imageUrls);
        onStatus({state: 'done'});
        if (mode === 'twice') {
            onAddressProcessed({state: 'completed', address: pageRefs[0]});
            onStatus({state: 'error', message: 'late'});
            onStatus({state: 'done'});
        }
    },
    cancelPrefetch: function (id) { cancelled.push(id); }
};
)JS";

using testing::kQuickAction;
// The worker script completes only standard__quickAction, so this page reference is the one it
// rejects with "Unsupported page type".
const PageRef kOther{"standard__recordPage", {}, {{"recordId", "001y"}}};

// Any state other than running ends a request, so done, error and stopped all count as ends here.
bool isFinal(const PrefetchStatus& status) { return status.state != PrefetchStatusState::running; }

// The handlers of one request: every state and address status as "state:<description>" and
// "address:<description>", in the order delivered.
class Handlers {
public:
    // The callbacks hold the shared state by value, not this object, so a report that arrives
    // after the Handlers has gone out of scope still writes to live memory. Configs made by
    // repeated calls feed the same event list.
    PrefetchConfig config(std::optional<outside::observability::InstrumentationContext> context = std::nullopt) {
        auto state = state_;
        return PrefetchConfig(
            [state](const PrefetchStatus& status) { state->add("state:" + status.description(), isFinal(status)); },
            [state](const AddressStatus& status) { state->add("address:" + status.description(), false); }, 10,
            std::move(context), false);
    }
    // The events once the request has ended (empty when it did not end within ten seconds).
    std::vector<std::string> waitForEnd() const {
        std::unique_lock lock(state_->mutex);
        // The predicate covers an end that arrived before the wait began, as well as spurious
        // wake-ups. On timeout the result is an empty list, so an exact comparison fails instead
        // of hanging the test.
        if (!state_->changed.wait_for(lock, std::chrono::seconds(10), [&] { return state_->ends > 0; })) return {};
        return state_->events;
    }
    std::vector<std::string> events() const {
        std::lock_guard lock(state_->mutex);
        return state_->events;
    }
    int ends() const {
        std::lock_guard lock(state_->mutex);
        return state_->ends;
    }

private:
    struct State {
        void add(std::string event, bool final) {
            std::lock_guard lock(mutex);
            // The event is stored before the count goes up, under the same lock, so a waiter that
            // sees ends > 0 also finds the final event in the list.
            events.push_back(std::move(event));
            if (final) ++ends;
            changed.notify_all();
        }
        std::mutex mutex;
        std::condition_variable changed;
        std::vector<std::string> events;
        int ends = 0;
    };
    std::shared_ptr<State> state_ = std::make_shared<State>();
};

class WorkerPrefetchServiceTest : public ::testing::Test {
protected:
    // Evaluating the script again resets `calls`, `cancelled`, `held`, `imageUrls` and `mode`,
    // which lets a table-driven test call this between its cases.
    void SetUp() override { eval(kWorker); }

    // Builds an unbound service whose label module download always fails. The failure is delivered
    // from the global queue, not from inside the call, so the service has to cope with an
    // asynchronous answer. What the service asked for is kept in labelDownloads_ for the test to
    // compare.
    std::shared_ptr<WorkerPrefetchService> makeService(WorkerPrefetchService::ImageDownloader images) {
        return WorkerPrefetchService::make(
            *URL::fromString("https://127.0.0.1:1/"), std::move(images),
            [this](const std::set<std::string>& specifiers, const Locale& locale, CacheType cacheType,
                   ModuleManager::Context parent, ModuleManager::ErrorCompletion completion) {
                {
                    std::lock_guard lock(mutex_);
                    labelDownloads_.push_back(JSON{{"specifiers", specifiers},
                                                   {"locale", locale.identifier()},
                                                   {"cache", rawValue(cacheType)},
                                                   {"trace", parent ? JSON(parent->traceId) : JSON()}});
                }
                platform::dispatch::DispatchQueue::global()->async(
                    [completion] { completion(ModuleManagerError(ModuleManagerError::Code::failedModuleDownload)); });
            },
            false);
    }

    std::string eval(const std::string& script) {
        // Blocks until the script has run on the context's queue, so on return its effects are
        // visible. Calling this from that queue would deadlock.
        return context_->queue()->sync([&] { return context_->evaluate(script).toString(); });
    }
    void bind(const std::string& environment = "env") {
        // The environment is evaluated and bound in one block on the context's queue, so no other
        // block on that queue can run between the two. "c/root" is the specifier that the label
        // download later receives.
        context_->queue()->sync([&] { service_->bind(context_->evaluate(environment), {"c/root"}); });
    }
    JSON workerCalls() { return JSON::parse(eval("JSON.stringify(calls)")); }

    // The one run `id` of kQuickAction and kOther: its reports in order, and the worker's call.
    void expectTheRunOfQuickActionAndOther(Handlers& handlers, const std::string& id) {
        EXPECT_EQ(handlers.waitForEnd(),
                  (std::vector<std::string>{"state:running-[]", "address:completed-standard__quickAction",
                                            "address:rejected-standard__recordPage-[Unsupported page type]",
                                            "state:done-[]"}));
        const auto calls = workerCalls();
        ASSERT_EQ(calls.size(), 1u);
        EXPECT_EQ(calls[0]["id"], id);
        EXPECT_EQ(calls[0]["pageRefs"], JSON({kQuickAction, kOther}));
        // A fresh config from the same Handlers has the same settings, so its JSON without an
        // extra locale is what the worker should have been given.
        EXPECT_EQ(calls[0]["config"], handlers.config().workerJSON(std::nullopt));
    }

    // Waits until every report posted so far has been delivered: a later request's end comes after them.
    void flush() {
        // The sentinel needs a bound service, and it runs in 'normal' mode whatever the test had
        // chosen, because under 'hold' or 'drop' it would not end.
        Handlers sentinel;
        const auto mode = eval("var saved = mode; mode = 'normal'; saved");
        ASSERT_TRUE(service_->prefetch({kQuickAction}, sentinel.config()));
        ASSERT_FALSE(sentinel.waitForEnd().empty());
        // Puts the test's mode back and removes the sentinel's entry from `calls`, so
        // workerCalls() counts just the test's own requests. The sentinel's log line stays, which
        // is why expected taskLines() values are one higher after a flush.
        eval("mode = '" + mode + "'; calls.pop()");
    }
    // Counts the performance lines for ended requests. A request that was ended twice would show
    // up as an extra line.
    int taskLines() const {
        const auto lines = log_.lines();
        return static_cast<int>(std::count_if(lines.begin(), lines.end(), [](const std::string& line) {
            return line.find("[VSDK-worker](performance) Prefetch PageRef: ") != std::string::npos;
        }));
    }
    std::vector<std::string> downloads() const {
        std::lock_guard lock(mutex_);
        return downloads_;
    }

    // Members are destroyed in reverse order, so service_ goes first, while the mutex and lists
    // its callbacks reach through `this` still exist. The same order has them constructed before
    // service_ is initialised.
    LogRecorder log_;
    std::shared_ptr<ScriptContext> context_ = ScriptContext::create("test.prefetch-worker");
    mutable std::mutex mutex_;
    std::vector<std::string> downloads_;
    std::vector<JSON> labelDownloads_;
    // The default downloader records the address and then fails at once with "offline". The lock's
    // scope closes before `done` runs, so whatever `done` triggers can take mutex_ again.
    std::shared_ptr<WorkerPrefetchService> service_ =
        makeService([this](const URL& url, std::function<void(platform::foundation::Result<BinaryData>)> done) {
            {
                std::lock_guard lock(mutex_);
                downloads_.push_back(url.absoluteString());
            }
            done(platform::foundation::Result<BinaryData>::failure(
                platform::foundation::makeError(platform::foundation::GenericError("offline"))));
        });
};

TEST_F(WorkerPrefetchServiceTest, ReportsInOrderAndEndsOnce) {
    bind();
    Handlers handlers;
    const auto id = service_->prefetch({kQuickAction, kOther}, handlers.config());
    ASSERT_TRUE(id);
    // A UUID's text is 32 hex digits and 4 hyphens, 36 characters.
    EXPECT_EQ(id->size(), 36u);
    EXPECT_EQ(*id, platform::foundation::UUID::fromString(*id)->uuidString());  // upper case
    expectTheRunOfQuickActionAndOther(handlers, *id);
    flush();
    EXPECT_EQ(taskLines(), 2);  // this request's and the flush's
}

// A caller that built the page references' text hands it on: the worker gets the same page references and
// the run reports as the other forms'.
TEST_F(WorkerPrefetchServiceTest, TheFormGivenTheTextRunsAsTheOthers) {
    bind();
    Handlers handlers;
    const std::vector<PageRef> pageRefs{kQuickAction, kOther};
    const auto id = service_->prefetchWithText(
        pageRefs, std::make_shared<const std::string>(pageRefsJSONText(pageRefs)), handlers.config());
    ASSERT_TRUE(id);
    expectTheRunOfQuickActionAndOther(handlers, *id);
}

TEST_F(WorkerPrefetchServiceTest, EmptyListStartsNothingInAnyForm) {
    bind();
    Handlers handlers;
    EXPECT_EQ(service_->prefetch({}, handlers.config()), std::nullopt);
    EXPECT_EQ(service_->prefetch({}, handlers.config(), Locale("fr_FR")), std::nullopt);
    EXPECT_EQ(service_->prefetchWithText({}, std::make_shared<const std::string>("[]"), handlers.config()), std::nullopt);
    // Having no events right after the calls would prove little, since reports come
    // asynchronously. The sentinel's end shows that anything posted earlier would have arrived by
    // now.
    flush();
    EXPECT_TRUE(handlers.events().empty());
    EXPECT_EQ(workerCalls().size(), 0u);
    EXPECT_EQ(taskLines(), 1);  // the flush's
}

TEST_F(WorkerPrefetchServiceTest, RecordedBeforeReadyRunsOnceBound) {
    Handlers first, second;
    const auto firstId = service_->prefetch({kQuickAction}, first.config());
    // Passes an explicit empty locale so that the overload with a locale is also recorded before
    // binding, next to the one without.
    const auto secondId = service_->prefetch({kOther}, second.config(), std::nullopt);
    ASSERT_TRUE(firstId && secondId);
    // Nothing is bound yet, so both requests already have an id while the worker has not been
    // called and no handler has run.
    EXPECT_EQ(workerCalls().size(), 0u);
    EXPECT_TRUE(first.events().empty());
    bind();
    EXPECT_EQ(first.waitForEnd().back(), "state:done-[]");
    EXPECT_EQ(second.waitForEnd().back(), "state:done-[]");
    const auto calls = workerCalls();
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0]["id"], *firstId);  // in call order
    EXPECT_EQ(calls[1]["id"], *secondId);
}

TEST_F(WorkerPrefetchServiceTest, RequestsThatCannotRunEndInError) {
    const struct {
        const char* name;
        const char* environment;
        const char* mode;
        PageRef pageRef;
        // Decides whether the request is made before or after binding. Before binding the service
        // cannot know what the environment offers, so it hands out an id and reports the error
        // once bound.
        bool recordedBeforeReady;
        std::string expectedEnd;
        bool workerCalled;
    } cases[] = {
        {"no prefetch function", "({cancelPrefetch: env.cancelPrefetch})", "normal", kQuickAction, false,
         "state:error-[]-Worker offers no prefetch function", false},
        {"no prefetch function, recorded", "({prefetch: 'not a function'})", "normal", kQuickAction, true,
         "state:error-[]-Worker offers no prefetch function", false},
        {"unserialisable page ref", "env", "normal", PageRef{"t", {{"a", "\xff"}}, {}}, false,
         "state:error-[]-Prefetch request could not be serialised: "
         "[json.exception.type_error.316] invalid UTF-8 byte at index 0: 0xFF",
         false},
        {"worker throws", "env", "throws", kQuickAction, false, "state:error-[]-TypeError: bad", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case needs an empty `calls` list and a service that has never been bound, otherwise
        // the previous case's environment would still be in effect.
        SetUp();
        eval(std::string("mode = '") + c.mode + "'");
        service_ = makeService(nullptr);
        if (!c.recordedBeforeReady) bind(c.environment);
        Handlers handlers;
        const auto id = service_->prefetch({c.pageRef}, handlers.config());
        if (c.recordedBeforeReady) bind(c.environment);
        // An id is withheld only when the bound environment is already known to lack the function:
        // the first case gets none, yet its handlers still receive the error. The recorded case
        // and the two using "env" get an id and then fail.
        EXPECT_EQ(id.has_value(), std::string(c.environment) == "env" || c.recordedBeforeReady);
        EXPECT_EQ(handlers.waitForEnd(), std::vector<std::string>{c.expectedEnd});
        EXPECT_EQ(workerCalls().size(), c.workerCalled ? 1u : 0u);
    }
}

TEST_F(WorkerPrefetchServiceTest, ReportsAfterTheEndAndInvalidReportsAreDropped) {
    bind();
    eval("mode = 'twice'");
    Handlers twice;
    ASSERT_TRUE(service_->prefetch({kQuickAction}, twice.config()));
    EXPECT_EQ(twice.waitForEnd().back(), "state:done-[]");

    eval("mode = 'invalid'");
    Handlers invalid;
    ASSERT_TRUE(service_->prefetch({kQuickAction}, invalid.config()));
    // The script first sends an unknown state 'finished' and a completed address without its
    // `address`. Neither ends the run, which goes on to report as usual.
    EXPECT_EQ(invalid.waitForEnd().back(), "state:done-[]");
    flush();
    EXPECT_EQ(twice.events(), (std::vector<std::string>{"state:running-[]", "address:completed-standard__quickAction",
                                                        "state:done-[]"}));
    EXPECT_EQ(invalid.events(), twice.events());
    // One line each for 'twice', 'invalid' and the flush. The late error and second done of
    // 'twice' add none.
    EXPECT_EQ(taskLines(), 3);
    const auto lines = log_.lines();
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                            [](const std::string& line) {
                                return line.find("Invalid prefetch status from worker: ") != std::string::npos;
                            }),
              2);
}

TEST_F(WorkerPrefetchServiceTest, CancelEndsPendingAndRunningRequestsOnce) {
    Handlers pending;
    const auto pendingId = service_->prefetch({kQuickAction}, pending.config());
    // Nothing is bound, so the request is still only recorded. It ends with a single stopped event
    // and no running before it.
    service_->cancel(*pendingId);
    EXPECT_EQ(pending.waitForEnd(), std::vector<std::string>{"state:stopped-[]-Prefetch cancelled"});

    bind();
    eval("mode = 'hold'");
    Handlers running;
    const auto runningId = service_->prefetch({kQuickAction}, running.config());
    eval("0");  // the run has started: its start block ran before this one
    service_->cancel(*runningId);
    // A repeated cancel and an unknown id must both have no effect. The checks below would show a
    // second stopped event or another entry in `cancelled`.
    service_->cancel(*runningId);
    service_->cancel("unknown");
    EXPECT_EQ(running.waitForEnd().back(), "state:stopped-[]-Prefetch cancelled");
    // Only the running request is passed on to the worker, and once. The pending one was ended by
    // the service alone.
    EXPECT_EQ(eval("JSON.stringify(cancelled)"), JSON({*runningId}).dump());
    // The worker answers after the cancel through the callbacks it kept. The request has already
    // ended, so this done must not reach the handlers.
    eval("held['" + *runningId + "'].onStatus({state: 'done'})");
    flush();
    EXPECT_EQ(running.events(), (std::vector<std::string>{"state:running-[]", "state:stopped-[]-Prefetch cancelled"}));
    EXPECT_EQ(pending.ends() + running.ends(), 2);
    EXPECT_EQ(workerCalls().size(), 1u);  // the cancelled pending request never reached the worker
    // The pending request, the running one and the flush log one line each.
    EXPECT_EQ(taskLines(), 3);
}

TEST_F(WorkerPrefetchServiceTest, ReplacedOrGoneWorkerStopsItsRunningRequests) {
    bind();
    eval("mode = 'hold'");
    Handlers replaced;
    ASSERT_TRUE(service_->prefetch({kQuickAction}, replaced.config()));
    eval("0");
    // The script context is the same one, so `mode` is still 'hold' for the next request. Binding
    // again is enough to stop what ran under the earlier binding.
    bind();  // a newer worker context became ready
    EXPECT_EQ(replaced.waitForEnd().back(), "state:stopped-[]-Worker context replaced");

    Handlers gone;
    ASSERT_TRUE(service_->prefetch({kQuickAction}, gone.config()));
    eval("0");
    // From here on eval() and bind() cannot be used, as both go through context_. The remaining
    // part works without a script.
    context_.reset();  // the worker's context closes: it can no longer report
    EXPECT_EQ(gone.waitForEnd().back(), "state:stopped-[]-Worker context is gone");

    Handlers recorded;
    auto service = makeService(nullptr);
    ASSERT_TRUE(service->prefetch({kQuickAction}, recorded.config()));
    // This service was never bound, so its request is still recorded. Destroying the service must
    // end it, or the caller would wait for an end that never comes.
    service.reset();
    EXPECT_EQ(recorded.waitForEnd(), std::vector<std::string>{"state:stopped-[]-Worker context is gone"});
}

TEST_F(WorkerPrefetchServiceTest, ExtraLocaleLoadsLabelModulesFirstInAChildTask) {
    testing::TemporaryDataRoot root;
    ConsoleCapture::setupDebugConsoleLoggers();
    bind();
    Handlers handlers;
    const auto id = service_->prefetch(
        {kQuickAction}, handlers.config(outside::observability::InstrumentationContext{"root-1", "parent-1", true}),
        Locale("fr_FR"));
    EXPECT_EQ(handlers.waitForEnd().back(), "state:done-[]");  // a failed label download does not fail the run
    {
        std::lock_guard lock(mutex_);
        ASSERT_EQ(labelDownloads_.size(), 1u);
        // The label download gets the locale as the caller wrote it, "fr_FR", whereas the worker's
        // config and the task note carry "fr-fr". The trace is the first id of the context passed
        // in.
        EXPECT_EQ(labelDownloads_[0], JSON::parse(R"({"specifiers":["c/root"],"locale":"fr_FR","cache":"production",
                                                     "trace":"root-1"})"));
    }
    EXPECT_EQ(workerCalls()[0]["config"]["additionalLocale"], "fr-fr");

    const auto tasks = ConsoleCapture::taskLogger()->values();
    ASSERT_EQ(tasks.size(), 1u);
    EXPECT_EQ(tasks[0]->name(), "Prefetch PageRef");
    EXPECT_EQ(tasks[0]->note(), "page ref count: 1");
    // The parent task succeeds although its child below carries the download error, matching the
    // run that still ended in done.
    EXPECT_TRUE(tasks[0]->isSuccess());
    ASSERT_TRUE(tasks[0]->childTasks());
    ASSERT_EQ(tasks[0]->childTasks()->size(), 1u);
    const auto child = tasks[0]->childTasks()->front();
    EXPECT_EQ(child->name(), "Download Label Modules");
    EXPECT_EQ(child->note(), "locale: fr-fr");
    EXPECT_EQ(child->error(), ModuleManagerError(ModuleManagerError::Code::failedModuleDownload).description());
    // The child has an end time even though it failed, so a failed download does not leave its
    // task open.
    EXPECT_TRUE(child->endTime());
    EXPECT_TRUE(id);
}

// Offers a fixed list of static resource addresses and counts how often a prefetch announces
// itself. The counter is atomic because the announcement may come from a different thread than the
// one running the test.
class StaticResources : public StaticResourceOperationDelegate {
public:
    explicit StaticResources(std::vector<std::string> urls) : urls_(std::move(urls)) {}
    bool shouldPrefetchStaticResources() override { return true; }
    std::vector<std::string> foundStaticResourceUrls() override { return urls_; }
    void prefetchWillBegin() override { ++began; }
    std::atomic<int> began{0};

private:
    std::vector<std::string> urls_;
};

TEST_F(WorkerPrefetchServiceTest, ImagesAndStaticResourcesAreFetchedBeforeDone) {
    testsupport::PlatformServer server;
    server.start();
    testing::NetworkTestHostApp host(server.certificateAuthorityPEM());
    auto service = WorkerPrefetchService::make(
        *URL::fromString(server.baseURL()),
        [&](const URL& url, std::function<void(platform::foundation::Result<BinaryData>)> done) {
            {
                std::lock_guard lock(mutex_);
                downloads_.push_back(url.absoluteString());
            }
            // Sends a real request through the test host, so the server can hold it back. Only
            // success or failure matters to the test, so the answer's body is replaced by empty
            // data.
            host.sendRequest(
                platform::foundation::URLRequest(url), nullptr,
                [done](auto, auto, platform::foundation::ErrorPtr error) {
                    using R = platform::foundation::Result<BinaryData>;
                    done(error ? R::failure(error)
                               : R::success(BinaryData({}, "image/png", platform::foundation::Date(), false)));
                });
        },
        nullptr, false);
    // The path without a host resolves against the service's base address and is fetched. The
    // file: and nativeimage: entries must be skipped.
    auto delegate = std::make_shared<StaticResources>(
        std::vector<std::string>{"/resource/1234567890123/logo.png", "file:///etc/passwd", "nativeimage://x.png"});
    service->setStaticResourceDelegate(delegate);
    // bind() works on service_, so the fixture has to point at this service before it is called.
    service_ = service;
    bind();
    // Only the first entry may be fetched. Unlike a static resource, a relative image address is
    // not resolved, and the number 42 must be skipped without upsetting the rest of the list.
    eval("imageUrls = ['" + server.url("/img/photo.png") +
         "', 'nativeimage://a.png', '/relative.png', 'javascript:alert(1)', 42, 'ftp://127.0.0.1/x.png']");
    // Both holds are set before the request starts, so neither download can finish before the test
    // looks at the events.
    server.holdRequests("/img/photo.png");
    server.holdRequests("/resource/1234567890123/logo.png");

    Handlers handlers;
    ASSERT_TRUE(service->prefetch({kQuickAction}, handlers.config()));
    ASSERT_TRUE(server.waitForHeldRequests(2));
    // The worker has already reported done, but with both downloads outstanding the handlers have
    // seen only running and the address. Without the holds this check would depend on timing.
    EXPECT_EQ(handlers.events(),
              (std::vector<std::string>{"state:running-[]", "address:completed-standard__quickAction"}));
    server.releaseHeldRequests();
    EXPECT_EQ(handlers.waitForEnd().back(), "state:done-[]");
    EXPECT_EQ(server.requests("/img/photo.png").size(), 1u);
    EXPECT_EQ(server.requests("/resource/1234567890123/logo.png").size(), 1u);
    // The exact list shows that the skipped addresses never reached the downloader, and that the
    // worker's image comes before the static resource.
    EXPECT_EQ(downloads(),
              (std::vector<std::string>{server.url("/img/photo.png"), server.url("/resource/1234567890123/logo.png")}));
    EXPECT_EQ(delegate->began.load(), 1);
}

}  // namespace
}  // namespace corvessa
