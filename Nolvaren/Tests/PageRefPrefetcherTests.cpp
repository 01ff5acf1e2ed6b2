/*
 * Drives PageRefPrefetcher against a service double that starts runs but leaves them open, so each
 * test plays the service and reports address and state changes by run index. A request goes from
 * the registry to the service manager, from there to the prefetch service, and ends in one
 * completion call that Outcomes records. Runs are numbered in the order they start, which is why
 * tests read the service's count or start runs one after another. Time stands still until a test
 * advances the manual clock.
 */
#include "Nolvaren/Classes/Domain/Data/PageRefPrefetcher.h"
#include "Nolvaren/Classes/NolvarenLogger.h"
#include "Nolvaren/Tests/FakePrefetchService.h"
#include "Platform/Dispatch/DispatchClock.h"
#include "Platform/Foundation/Clock.h"
#include "Skelmira/O11yChildContextProvider.h"
#include "TestSupport/ContractDoubles/RecordingLogger.h"
#include "TestSupport/ContractDoubles/ServiceRegistry.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <map>
#include <thread>

namespace nolvaren {
namespace {

using Errors = PageRefPrefetcherErrors;
using corvessa::AddressStatusState;
using corvessa::PrefetchStatusState;
using testing::HeldPrefetchService;
using testing::PrefetchServicesManager;

// The action is stored in the attributes and the record id in the state; the address log lines
// read both. The object is Account in each reference.
corvessa::PageRef pageRef(const std::string& action, const std::string& recordId) {
    return {"standard__quickAction", {{"actionName", action}}, {{"recordId", recordId}, {"objectApiName", "Account"}}};
}

// The outcomes a run's completion received (the errors' cases and descriptions), from any thread.
class Outcomes {
public:
    // The returned callback holds a plain pointer to this object, so the Outcomes must outlive
    // every run that may still complete.
    PageRefPrefetcher::Completion completion() {
        return [this](std::optional<PageRefPrefetcherError> error) {
            // Both lists grow under one lock, so the same index in each belongs to the same
            // completion.
            std::lock_guard lock(mutex_);
            values_.push_back(error ? std::optional(error->kind()) : std::nullopt);
            descriptions_.push_back(error ? error->description() : "success");
            changed_.notify_all();
        };
    }
    // Returns a copy taken under the lock, so a completion on another thread cannot change the
    // list while a test compares it.
    std::vector<std::optional<Errors>> values() const {
        std::lock_guard lock(mutex_);
        return values_;
    }
    std::vector<std::string> descriptions() const {
        std::lock_guard lock(mutex_);
        return descriptions_;
    }
    // Waits up to ten real seconds, independent of the manual clock, and returns false if too few
    // completions came. The predicate also covers completions that arrived before the call.
    bool waitFor(std::size_t count) {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, std::chrono::seconds(10), [&] { return values_.size() >= count; });
    }

private:
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    // An entry without a value is a success, while an empty list means that nothing has completed
    // yet. Tests compare the whole list, so a second completion makes them fail.
    std::vector<std::optional<Errors>> values_;
    std::vector<std::string> descriptions_;
};

class FixedContexts : public skelmira::O11yChildContextProvider {
public:
    // An unknown name gives null and leaves the map unchanged, because it is looked up with find
    // and not with the index operator. A known one is handed out as a copy.
    std::shared_ptr<const outside::observability::InstrumentationContext> context(const std::string& name) override {
        auto found = contexts.find(name);
        if (found == contexts.end()) return nullptr;
        return std::make_shared<outside::observability::InstrumentationContext>(found->second);
    }
    std::map<std::string, outside::observability::InstrumentationContext> contexts;
};

// Puts a manual clock and a recording logger in place for the whole process and registers the
// manager under version 1, the version the prefetcher must ask for.
class PageRefPrefetcherTest : public ::testing::Test {
protected:
    PageRefPrefetcherTest() {
        platform::dispatch::setClock(clock);
        NolvarenLogger::setProvidedLogger(logger);
        registry->add({"GallowinManager", 1}, manager);
    }
    ~PageRefPrefetcherTest() override {
        // The held runs are let go while the logger, the clock and the outcomes they may refer to
        // still exist, since members are destroyed only after this body.
        service->releaseRuns();
        NolvarenLogger::setProvidedLogger(nullptr);
        // The process-wide clock is a member of this fixture, so it has to be replaced before the
        // member is gone.
        platform::dispatch::resetClock();
    }

    // Several tests drop the returned pointer at once. From then on only a started run can keep
    // the prefetcher alive.
    std::shared_ptr<PageRefPrefetcher> makePrefetcher() {
        return std::make_shared<PageRefPrefetcher>(registry, contexts);
    }

    platform::foundation::ManualClock clock;
    std::shared_ptr<testsupport::RecordingLogger> logger = std::make_shared<testsupport::RecordingLogger>();
    std::shared_ptr<HeldPrefetchService> service = std::make_shared<HeldPrefetchService>();
    std::shared_ptr<PrefetchServicesManager> manager = std::make_shared<PrefetchServicesManager>(service);
    std::shared_ptr<testsupport::ServiceRegistry> registry = std::make_shared<testsupport::ServiceRegistry>();
    std::shared_ptr<FixedContexts> contexts = std::make_shared<FixedContexts>();
    Outcomes outcomes;
};

TEST(PageRefPrefetcherErrorsTest, RawValuesAreTheCaseNamesAndOnlyThoseMakeACase) {
    const std::vector<std::pair<Errors, std::string>> cases{
        {Errors::missingGallowinRequesting, "missingGallowinRequesting"},
        {Errors::missingPrefetchService, "missingPrefetchService"},
        {Errors::prefetchFailed, "prefetchFailed"},
        {Errors::fetchQuickActionsFailed, "fetchQuickActionsFailed"},
        {Errors::aborted, "aborted"},
        {Errors::addressRejected, "addressRejected"},
        {Errors::missingViewAction, "missingViewAction"},
    };
    for (const auto& [kind, name] : cases) {
        EXPECT_EQ(rawValue(kind), name);
        EXPECT_EQ(PageRefPrefetcherError(kind).description(), name);
        EXPECT_EQ(PageRefPrefetcherError(kind, "the reason").description(), "the reason");
        // Equality looks at the case alone; two errors with different descriptions are equal.
        // Tests that care about the reason must therefore compare descriptions.
        EXPECT_EQ(PageRefPrefetcherError(kind, "the reason"), PageRefPrefetcherError(kind));
        EXPECT_EQ(pageRefPrefetcherErrorsFromRawValue(name), kind);
    }
    // The lookup is exact: a different capital letter or an empty text gives no case.
    EXPECT_EQ(pageRefPrefetcherErrorsFromRawValue("Aborted"), std::nullopt);
    EXPECT_EQ(pageRefPrefetcherErrorsFromRawValue(""), std::nullopt);
}

TEST_F(PageRefPrefetcherTest, EmptyListSucceedsAtOnceWithoutLookupOrLog) {
    // With nothing registered, a lookup would end in missingGallowinRequesting, so the success
    // below proves that the empty list is settled before any lookup.
    registry->removeAll();
    auto prefetcher = makePrefetcher();
    prefetcher->prefetchPageRefs({}, "T1", outcomes.completion());
    EXPECT_EQ(outcomes.values(), (std::vector<std::optional<Errors>>{std::nullopt}));
    EXPECT_TRUE(logger->lines().empty());
}

// The outcome is read straight after the call without waiting, so these failures must be reported
// before prefetchPageRefs returns.
TEST_F(PageRefPrefetcherTest, LookupFailuresCompleteAtOnceWithTheirError) {
    struct Case {
        std::string name;
        std::function<void()> arrange;
        Errors expected;
        std::vector<std::string> logged;
    };
    // Each row empties the registry first and so does not depend on the row before it. A manager
    // registered as version 2 counts as missing. When the manager is there but has no service, two
    // lines are logged, the request and its failure.
    const std::vector<Case> cases{
        {"no service manager", [&] { registry->removeAll(); }, Errors::missingGallowinRequesting, {}},
        {"service manager of another version",
         [&] {
             registry->removeAll();
             registry->add({"GallowinManager", 2}, manager);
         },
         Errors::missingGallowinRequesting,
         {}},
        {"no prefetch service",
         [&] {
             registry->removeAll();
             registry->add({"GallowinManager", 1}, std::make_shared<PrefetchServicesManager>(nullptr));
         },
         Errors::missingPrefetchService,
         {"Primer requested pre-fetch service", "Primer not able to get a pre-fetch service"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        logger->clear();
        c.arrange();
        Outcomes local;
        makePrefetcher()->prefetchPageRefs({pageRef("Account.view", "001")}, std::nullopt, local.completion());
        EXPECT_EQ(local.values(), (std::vector<std::optional<Errors>>{c.expected}));
        EXPECT_EQ(logger->messages(), c.logged);
    }
}

TEST_F(PageRefPrefetcherTest, EachRunCompletesOnceWithTheOutcomeOfItsReports) {
    // One report from the service; in the rows below exactly one of the two parts is set.
    struct Report {
        std::optional<AddressStatusState> address;
        std::optional<PrefetchStatusState> state;
    };
    struct Case {
        std::string name;
        std::vector<Report> reports;
        std::optional<Errors> expected;
    };
    const auto completed = Report{AddressStatusState::completed, std::nullopt};
    const auto rejected = Report{AddressStatusState::rejected, std::nullopt};
    const auto state = [](PrefetchStatusState s) { return Report{std::nullopt, s}; };
    // The first end state decides. An error followed by done stays prefetchFailed, and a rejection
    // that arrives between two dones no longer turns the success into a failure. The running state
    // ends nothing, stopped becomes aborted, and a rejected address makes the run fail although
    // the service reports done.
    const std::vector<Case> cases{
        {"all completed, done", {state(PrefetchStatusState::running), completed, completed, state(PrefetchStatusState::done)}, std::nullopt},
        {"one rejected, done", {completed, rejected, state(PrefetchStatusState::done)}, Errors::addressRejected},
        {"error", {completed, state(PrefetchStatusState::error)}, Errors::prefetchFailed},
        {"stopped", {state(PrefetchStatusState::running), state(PrefetchStatusState::stopped)}, Errors::aborted},
        {"error, then a late done", {state(PrefetchStatusState::error), state(PrefetchStatusState::done)}, Errors::prefetchFailed},
        {"done twice", {state(PrefetchStatusState::done), rejected, state(PrefetchStatusState::done)}, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Outcomes local;
        // The service is shared by all rows and keeps counting, so the count before the start is
        // the index of the new run: 0 for the first row, 1 for the second.
        const auto index = service->count();
        makePrefetcher()->prefetchPageRefs({pageRef("Account.view", "001"), pageRef("Account.edit", "001")},
                                           std::nullopt, local.completion());
        for (const auto& report : c.reports) {
            if (report.address) service->address(index, *report.address, pageRef("Account.view", "001"));
            if (report.state) service->state(index, *report.state);
        }
        EXPECT_EQ(local.values(), (std::vector<std::optional<Errors>>{c.expected}));
    }
}

// Three runs differ only in their transaction: T1 has a context, T2 is unknown to the provider,
// and the last has none. Only the first may carry a context and log it, while all three must
// start.
TEST_F(PageRefPrefetcherTest, ConfigurationCarriesTheWholeListAndTheTransactionsContext) {
    contexts->contexts["T1"] = {"trace-1", "activity-1", true};
    auto prefetcher = makePrefetcher();
    const std::vector<corvessa::PageRef> list{pageRef("Account.view", "001"), pageRef("Account.view", "002")};
    prefetcher->prefetchPageRefs(list, "T1", outcomes.completion());
    prefetcher->prefetchPageRefs(list, "T2", outcomes.completion());
    prefetcher->prefetchPageRefs(list, std::nullopt, outcomes.completion());
    ASSERT_EQ(service->count(), 3u);
    const auto first = service->run(0);
    // Both references travel in a single run, in their given order; the list is not split into one
    // run per page.
    EXPECT_EQ(first.pageRefs, list);
    EXPECT_EQ(first.config.maxConcurrent, 10u);
    EXPECT_FALSE(first.config.highVolumePriming);
    EXPECT_TRUE(first.config.usePhaseGrouping);
    EXPECT_TRUE(first.config.usePromisifiedHold);
    EXPECT_EQ(first.config.instrumentationContext,
              (outside::observability::InstrumentationContext{"trace-1", "activity-1", true}));
    EXPECT_EQ(service->run(1).config.instrumentationContext, std::nullopt);
    EXPECT_EQ(service->run(2).config.instrumentationContext, std::nullopt);
    EXPECT_EQ(logger->count("Primer Context in PageRefPrefetcher = "), 1u);
    EXPECT_EQ(logger->count("Primer will now pre-fetch "), 3u);
    EXPECT_TRUE(logger->contains("Primer will now pre-fetch ", tessaline::LogLevel::info));
    // Ends the three open runs, so that none is still waiting when the fixture is taken down.
    for (std::size_t i = 0; i < 3; ++i) service->state(i, PrefetchStatusState::done);
}

TEST_F(PageRefPrefetcherTest, AddressLinesNameActionAndRecordOrNil) {
    auto prefetcher = makePrefetcher();
    prefetcher->prefetchPageRefs({pageRef("Account.view", "001")}, std::nullopt, outcomes.completion());
    // Drops the lines logged while starting the run, so the comparison below covers the reports
    // alone.
    logger->clear();
    service->address(0, AddressStatusState::completed, pageRef("Account.view", "001"));
    // Without attributes and state both parts are missing, and each is written as nil on its own,
    // giving "nil-nil".
    service->address(0, AddressStatusState::rejected, corvessa::PageRef{"standard__quickAction", {}, {}});
    service->state(0, PrefetchStatusState::done);
    EXPECT_EQ(logger->messages(), (std::vector<std::string>{"Address Status completed Account.view-001 ",
                                                            "Address Status rejected nil-nil ",
                                                            "Prefetch service is done"}));
}

// The reports of two runs are interleaved, and the second run finishes first. The third run starts
// on the same prefetcher after the failure and must still succeed, so a rejection has to be
// remembered per run and not in the prefetcher.
TEST_F(PageRefPrefetcherTest, ARejectionFailsOnlyItsOwnRun) {
    auto prefetcher = makePrefetcher();
    Outcomes first, second, later;
    prefetcher->prefetchPageRefs({pageRef("Account.view", "001")}, std::nullopt, first.completion());
    prefetcher->prefetchPageRefs({pageRef("Account.view", "002")}, std::nullopt, second.completion());
    service->address(0, AddressStatusState::rejected, pageRef("Account.view", "001"));
    service->address(1, AddressStatusState::completed, pageRef("Account.view", "002"));
    service->state(1, PrefetchStatusState::done);
    service->state(0, PrefetchStatusState::done);
    prefetcher->prefetchPageRefs({pageRef("Account.view", "003")}, std::nullopt, later.completion());
    service->state(2, PrefetchStatusState::done);
    EXPECT_EQ(first.values(), (std::vector<std::optional<Errors>>{Errors::addressRejected}));
    EXPECT_EQ(second.values(), (std::vector<std::optional<Errors>>{std::nullopt}));
    EXPECT_EQ(later.values(), (std::vector<std::optional<Errors>>{std::nullopt}));
}

// What the runtime said of the first rejected page (a store that ran out of space, say) is the run's
// reason: its error is described by it, not by the case's name.
TEST_F(PageRefPrefetcherTest, TheFirstRejectionsReasonsAreTheRunsReason) {
    const std::string full = "No space left on this device.";
    struct Case {
        std::string name;
        // One entry per rejection, in the order reported; an entry without a value is a rejection
        // for which no reasons were given.
        std::vector<std::optional<std::vector<std::string>>> rejections;
        std::string described;
    };
    // Several reasons of the first rejection are joined with "; ". Later rejections add nothing,
    // even when the first gave no reasons: in the last row "HTTP 500" is ignored and the
    // description falls back to the name of the case.
    const std::vector<Case> cases{
        {"one reason", {std::vector<std::string>{full}}, full},
        {"the first rejection's reasons", {std::vector<std::string>{full, "Record not answered"},
                                           std::vector<std::string>{"HTTP 500"}},
         full + "; Record not answered"},
        {"no reasons", {std::nullopt, std::vector<std::string>{"HTTP 500"}}, "addressRejected"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Outcomes local;
        const auto index = service->count();
        makePrefetcher()->prefetchPageRefs({pageRef("Account.view", "001")}, std::nullopt, local.completion());
        for (const auto& reasons : c.rejections)
            service->address(index, AddressStatusState::rejected, pageRef("Account.view", "001"), reasons);
        service->state(index, PrefetchStatusState::done);
        EXPECT_EQ(local.values(), (std::vector<std::optional<Errors>>{Errors::addressRejected}));
        EXPECT_EQ(local.descriptions(), std::vector<std::string>{c.described});
    }
}

TEST_F(PageRefPrefetcherTest, OverlappingRunsReportedFromSeveralThreadsEachCompleteOnce) {
    auto prefetcher = makePrefetcher();
    constexpr std::size_t kRuns = 8;
    // Created at full size and never resized, because the callbacks point into the elements and
    // Outcomes, with its mutex, can be neither copied nor moved.
    std::vector<Outcomes> runs(kRuns);
    // Started one after another on this thread, so the service's run i reports to runs[i].
    for (auto& run : runs) prefetcher->prefetchPageRefs({pageRef("Account.view", "001")}, std::nullopt, run.completion());
    std::vector<std::thread> threads;
    for (std::size_t i = 0; i < kRuns; ++i) {
        // The index is captured by value, since the loop changes it while the threads run. Each
        // thread sends an error after done, which must not produce a second completion.
        threads.emplace_back([&, i] {
            service->address(i, i % 2 ? AddressStatusState::rejected : AddressStatusState::completed,
                             pageRef("Account.view", "001"));
            service->state(i, PrefetchStatusState::done);
            service->state(i, PrefetchStatusState::error);
        });
    }
    // After the joins all reports have been delivered, and the outcomes are read without a further
    // wait.
    for (auto& thread : threads) thread.join();
    for (std::size_t i = 0; i < kRuns; ++i)
        EXPECT_EQ(runs[i].values(), (std::vector<std::optional<Errors>>{
                                        i % 2 ? std::optional(Errors::addressRejected) : std::nullopt}));
}

// The limit is five minutes of silence. The run starts at minute 0 and reports at 4, so at minute
// 8 it is still open, and at minute 9, five minutes after that report, it fails.
TEST_F(PageRefPrefetcherTest, ASilentRunFailsAfterTheTimeoutCountedFromItsLastReport) {
    auto prefetcher = makePrefetcher();
    prefetcher->prefetchPageRefs({pageRef("Account.view", "001")}, std::nullopt, outcomes.completion());
    clock.advance(std::chrono::minutes(4));
    service->state(0, PrefetchStatusState::running);
    clock.advance(std::chrono::minutes(4));
    // The timer checked at five minutes, saw a report a minute old and waits on.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    // A limit counted from the start of the run would have expired at minute 5 and left an entry
    // here.
    EXPECT_TRUE(outcomes.values().empty());
    clock.advance(std::chrono::minutes(1));
    // Advancing the clock does not promise that the timer has finished its work on return, so the
    // test waits for the completion.
    ASSERT_TRUE(outcomes.waitFor(1));
    EXPECT_EQ(outcomes.values(), (std::vector<std::optional<Errors>>{Errors::prefetchFailed}));
    // A report that arrives after the time-out changes nothing.
    service->state(0, PrefetchStatusState::done);
    EXPECT_EQ(outcomes.values().size(), 1u);
}

TEST_F(PageRefPrefetcherTest, ARunThatEndsInTimeIsNotFailedByItsTimer) {
    auto prefetcher = makePrefetcher();
    prefetcher->prefetchPageRefs({pageRef("Account.view", "001")}, std::nullopt, outcomes.completion());
    service->state(0, PrefetchStatusState::done);
    // Twice the five-minute limit. The short real pause that follows gives a timer that still
    // fires the chance to add a second, wrong entry.
    clock.advance(std::chrono::minutes(10));
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(outcomes.values(), (std::vector<std::optional<Errors>>{std::nullopt}));
}

TEST_F(PageRefPrefetcherTest, APrefetcherReleasedBeforeTheServiceManagerAnswersAborts) {
    // Must be set before the request, so that the manager keeps its answer back until answer() is
    // called.
    manager->holdAnswers = true;
    // The temporary prefetcher is destroyed at the end of this statement, which leaves the request
    // pending without an owner. The late answer must then complete it as aborted, log an error and
    // start no run.
    makePrefetcher()->prefetchPageRefs({pageRef("Account.view", "001")}, std::nullopt, outcomes.completion());
    manager->answer();
    EXPECT_EQ(outcomes.values(), (std::vector<std::optional<Errors>>{Errors::aborted}));
    EXPECT_TRUE(logger->contains("self is nil here!", tessaline::LogLevel::error));
    EXPECT_EQ(service->count(), 0u);
}

TEST_F(PageRefPrefetcherTest, ARunningPrefetchKeepsItsPrefetcher) {
    // Watches the prefetcher without owning it. After the inner block the started run is the only
    // thing left that can keep it alive, unlike in the test above, where no run had begun.
    std::weak_ptr<PageRefPrefetcher> weak;
    {
        auto prefetcher = makePrefetcher();
        weak = prefetcher;
        prefetcher->prefetchPageRefs({pageRef("Account.view", "001")}, std::nullopt, outcomes.completion());
    }
    EXPECT_FALSE(weak.expired());
    // The completion still arrives although the test gave up its own pointer.
    service->state(0, PrefetchStatusState::done);
    EXPECT_EQ(outcomes.values(), (std::vector<std::optional<Errors>>{std::nullopt}));
}

}  // namespace
}  // namespace nolvaren
