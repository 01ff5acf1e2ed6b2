/*
 * Checks how record and quick-action destinations become page references for a prefetch service,
 * and how the outcome reaches the caller and the instrumentation event. A fixture builds the
 * record primer on doubles whose tables, failures and runs the tests set; its prime() helper pumps
 * the main queue until the completion has run, because the quick-action answers arrive there.
 * Tests that end a run by hand call the primer directly and pump in two stages, first for the run
 * and then for the report. A derived fixture reuses the doubles for the quick-action primer, and a
 * plain test covers the conversion itself.
 */
#include "Nolvaren/Classes/Domain/Data/PageRefPrefetcher.h"
#include "Nolvaren/Classes/Domain/Data/VSDKRecordPrimer.h"
#include "Nolvaren/Classes/Domain/DestinationVSDKPageRef.h"
#include "Nolvaren/Classes/Domain/VSDKQuickActionPrimer.h"
#include "Nolvaren/Classes/NolvarenLogger.h"
#include "Nolvaren/Tests/FakePrefetchService.h"
#include "Nolvaren/Tests/PrimingDoubles.h"
#include "Ivrendale/RecordParams.h"
#include "Platform/Dispatch/MainQueue.h"
#include "Skelmira/O11yCustomSchemaService.h"
#include "Skelmira/QuillomarData.h"
#include "TestSupport/ContractDoubles/RecordingInstrumentation.h"
#include "TestSupport/ContractDoubles/RecordingLogger.h"
#include "TestSupport/ContractDoubles/ServiceRegistry.h"
#include "TestSupport/MainQueueWait.h"
#include "Tessaline/DestinationFactory.h"
#include "Tessaline/PlatformAPI.h"
#include "Tessaline/Record.h"

#include <gtest/gtest.h>

#include <thread>

namespace nolvaren {
namespace {

using pellimore::QuickActionRequestType;
using platform::foundation::JSON;
using platform::foundation::Result;
using testing::quickAction;

tessaline::AnyDestination record(const std::string& id, std::optional<std::string> type) {
    return tessaline::Record(id, std::move(type), std::nullopt, std::nullopt);
}

tessaline::AnyDestination pageDestination(const std::string& json) {
    return tessaline::DestinationFactory::create(json, std::nullopt, std::nullopt);
}

// The type goes into the state, beside the record id, and the action name into the attributes.
// Without a record id the key is absent, not empty, so a create action's reference compares
// unequal to a record's.
corvessa::PageRef quickActionRef(const std::string& action, std::optional<std::string> recordId,
                                 const std::string& type) {
    corvessa::PageRef ref{"standard__quickAction", {{"actionName", action}}, {{"objectApiName", type}}};
    if (recordId) ref.state["recordId"] = *recordId;
    return ref;
}

// The primer is built by a member initializer, so it exists before the constructor body fills the
// registry. This works because the services are looked up when priming runs, as the test that
// swaps the manager later shows.
class RecordPrimerTest : public ::testing::Test {
protected:
    RecordPrimerTest() {
        NolvarenLogger::setProvidedLogger(logger);
        registry->add({"GallowinManager", 1}, std::make_shared<testing::PrefetchServicesManager>(prefetch));
        registry->add({"O11yCustomSchemaService", 1}, std::make_shared<skelmira::O11yCustomSchemaService>(api));
        registry->add({"Orvessel", 1}, icons);
        // Runs end by themselves unless a test turns this off and drives them with address() and
        // state().
        prefetch->autoFinish = true;
        quickActions->allActions["Account"] = {quickAction("Account.view"), quickAction("Account.edit")};
        // The layout table has one action with an icon address and one whose imageURL is null, so
        // a single icon request is expected for Account.
        quickActions->layoutActions["Account"] = {quickAction("Account.edit", {{"imageURL", "https://i/edit.png"}}),
                                                  quickAction("Account.call", {{"imageURL", nullptr}})};
    }
    // Queued main-queue blocks may still refer to this fixture's objects, so they run before the
    // held runs are released. The logger is set process-wide and is detached last, while this
    // fixture's own logger is still alive.
    ~RecordPrimerTest() override {
        platform::dispatch::MainQueue::drain();
        prefetch->releaseRuns();
        NolvarenLogger::setProvidedLogger(nullptr);
    }

    // Primes `destinations` and waits for the completion.
    Result<void> prime(const std::vector<tessaline::AnyDestination>& destinations,
                       const std::optional<std::string>& transactionID) {
        // The completion writes to this local, so the wait has to end before the function returns.
        // The second drain runs whatever is still queued after the report, so that later checks
        // see a settled state.
        std::optional<Result<void>> outcome;
        primer->prime(destinations, transactionID, [&](Result<void> result) { outcome = std::move(result); });
        testsupport::drainMainUntil([&] { return outcome.has_value(); }, std::chrono::seconds(10), "priming");
        platform::dispatch::MainQueue::drain();
        return *outcome;
    }
    // Gives nullopt for success and also for an error of another class, so nullopt by itself does
    // not prove success.
    static std::optional<PageRefPrefetcherErrors> errorOf(const Result<void>& result) {
        if (result.isSuccess()) return std::nullopt;
        auto error = std::dynamic_pointer_cast<const PageRefPrefetcherError>(result.error());
        return error ? std::optional(error->kind()) : std::nullopt;
    }
    std::vector<JSON> primingMessages() const {
        std::vector<JSON> messages;
        for (const auto& [event, transaction] : instrumentation->eventsInTransaction())
            if (event.name == "Destination Priming") messages.push_back(event.attributes->at(skelmira::QuillomarData));
        return messages;
    }

    // Members are initialised in declaration order: the logger, instrumentation and registry come
    // before the api built from them, and the primer comes last because it takes four of the
    // members above. On destruction it goes first of these, while the priming service it
    // registered with still exists.
    std::shared_ptr<testsupport::RecordingLogger> logger = std::make_shared<testsupport::RecordingLogger>();
    std::shared_ptr<testsupport::RecordingInstrumentation> instrumentation =
        std::make_shared<testsupport::RecordingInstrumentation>();
    std::shared_ptr<testsupport::ServiceRegistry> registry = std::make_shared<testsupport::ServiceRegistry>();
    std::shared_ptr<tessaline::PlatformAPI> api = std::make_shared<tessaline::PlatformAPI>(
        tessaline::User("005", tessaline::Org("00D", std::nullopt), "u@example.com", "U", std::nullopt, std::nullopt),
        nullptr, nullptr, nullptr, instrumentation, nullptr, logger, registry);
    std::shared_ptr<testing::HeldPrefetchService> prefetch = std::make_shared<testing::HeldPrefetchService>();
    std::shared_ptr<testing::TableQuickActions> quickActions = std::make_shared<testing::TableQuickActions>();
    std::shared_ptr<testing::RecordingIcons> icons = std::make_shared<testing::RecordingIcons>();
    std::shared_ptr<testing::RecordingPrimingService> primingService =
        std::make_shared<testing::RecordingPrimingService>();
    std::shared_ptr<VSDKRecordPrimer> primer =
        VSDKRecordPrimer::make(primingService, registry, quickActions, instrumentation, {});
};

TEST_F(RecordPrimerTest, RecordsBecomeOnePageReferencePerRecordAndActionAndOneEvent) {
    // Record 001 is listed twice: the two distinct records times the two actions make 4 page
    // references, while totalRecords below counts the 3 destinations as given.
    auto result = prime({record("001", "Account"), record("002", "Account"), record("001", "Account")}, "T1");
    EXPECT_TRUE(result.isSuccess());
    auto refs = prefetch->allPageRefs();
    // Sorting by JSON text keeps the comparison independent of the order in which the references
    // were made; it puts edit before view and 001 before 002, as in the expected list.
    std::sort(refs.begin(), refs.end(), [](const auto& a, const auto& b) { return JSON(a).dump() < JSON(b).dump(); });
    EXPECT_EQ(refs, (std::vector<corvessa::PageRef>{
                        quickActionRef("Account.edit", "001", "Account"), quickActionRef("Account.edit", "002", "Account"),
                        quickActionRef("Account.view", "001", "Account"), quickActionRef("Account.view", "002", "Account")}));
    const auto messages = primingMessages();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0]["isSuccess"], true);
    EXPECT_EQ(messages[0]["totalRecords"], 3);
    EXPECT_EQ(messages[0]["totalPageRefs"], 4);
    EXPECT_EQ(messages[0]["objectsList"], JSON::array({"Account"}));
    EXPECT_EQ(instrumentation->eventsInTransaction()[0].second, "T1");
    // One address: Account.call has a null imageURL and asks for nothing, and the edit icon is
    // asked for once although three destinations were primed.
    EXPECT_EQ(icons->urls(), std::vector<std::string>{"https://i/edit.png"});
    // The cache checked in the transaction tests is the primer's own; the quick-action service is
    // told not to answer from its cache.
    for (const auto& request : quickActions->requests) EXPECT_FALSE(request.useCache);
}

TEST_F(RecordPrimerTest, CreateActionsGiveOnePageReferencePerTypeWithoutRecord) {
    // Account.recreate ends in the same letters as Account.create but counts as a record action.
    // For two records that gives view 2, recreate 2 and create 1, the 5 references expected below.
    quickActions->allActions["Account"] = {quickAction("Account.view"), quickAction("Account.create"),
                                           quickAction("Account.recreate")};
    ASSERT_TRUE(prime({record("001", "Account"), record("002", "Account")}, "T1").isSuccess());
    auto refs = prefetch->allPageRefs();
    EXPECT_EQ(std::count(refs.begin(), refs.end(), quickActionRef("Account.create", std::nullopt, "Account")), 1);
    EXPECT_EQ(std::count_if(refs.begin(), refs.end(),
                            [](const auto& r) { return r.attributes.at("actionName") == "Account.recreate"; }),
              2);
    EXPECT_EQ(refs.size(), 5u);
}

TEST_F(RecordPrimerTest, FailuresReachTheCallerAndTheEvent) {
    struct Case {
        std::string name;
        std::function<void()> arrange;
        PageRefPrefetcherErrors expected;
        int pageRefs;
        std::size_t prefetchRuns;
    };
    const std::vector<Case> cases{
        {"no view action", [&] { quickActions->allActions["Account"] = {quickAction("Account.edit")}; },
         PageRefPrefetcherErrors::missingViewAction, 0, 0},
        {"quick actions fail", [&] { quickActions->failAll = true; }, PageRefPrefetcherErrors::fetchQuickActionsFailed, 0,
         0},
        {"no prefetch service", [&] {
             // Undoes the two cases before it, so that the quick actions are fetched and the view
             // and edit references for record 001 are built. Priming then fails at the manager,
             // which has no service to give, so the event reports 2 references although no run
             // starts.
             quickActions->failAll = false;
             quickActions->allActions["Account"] = {quickAction("Account.view"), quickAction("Account.edit")};
             registry->add({"GallowinManager", 1}, std::make_shared<testing::PrefetchServicesManager>(nullptr));
         },
         PageRefPrefetcherErrors::missingPrefetchService, 2, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        c.arrange();
        const auto runs = prefetch->count();
        // The case name serves as the transaction, so no case is answered from quick actions
        // cached by an earlier one.
        const auto result = prime({record("001", "Account")}, c.name);
        EXPECT_EQ(errorOf(result), c.expected);
        EXPECT_EQ(prefetch->count() - runs, c.prefetchRuns);
        const auto messages = primingMessages();
        ASSERT_FALSE(messages.empty());
        EXPECT_EQ(messages.back()["isSuccess"], false);
        EXPECT_EQ(messages.back()["statusMessage"], rawValue(c.expected));
        EXPECT_EQ(messages.back()["totalPageRefs"], c.pageRefs);
    }
    EXPECT_TRUE(logger->contains("Primer failed to fetch Quick Actions for object types: [\"Account\"], error: offline",
                                 tessaline::LogLevel::info));
}

// A page the runtime rejected for want of space: the caller's error and the event say so, not only that an
// address was rejected.
TEST_F(RecordPrimerTest, ARejectedPagesReasonReachesTheCallerAndTheEvent) {
    prefetch->autoFinish = false;
    const std::string full = "No space left on this device.";
    std::optional<Result<void>> outcome;
    primer->prime({record("001", "Account")}, "T1", [&](Result<void> result) { outcome = std::move(result); });
    // Run 0 exists only once the quick actions have come back through the main queue, so its
    // status cannot be sent sooner.
    testsupport::drainMainUntil([&] { return prefetch->count() == 1; }, std::chrono::seconds(10), "the prefetch run");
    prefetch->address(0, corvessa::AddressStatusState::rejected, quickActionRef("Account.view", "001", "Account"),
                      std::vector<std::string>{full});
    // The run itself ends as done, not as error: the one rejected address is enough to make the
    // outcome a failure.
    prefetch->state(0, corvessa::PrefetchStatusState::done);
    testsupport::drainMainUntil([&] { return outcome.has_value(); }, std::chrono::seconds(10), "the report");
    EXPECT_EQ(errorOf(*outcome), PageRefPrefetcherErrors::addressRejected);
    EXPECT_EQ(outcome->error()->description(), full);
    const auto messages = primingMessages();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0]["isSuccess"], false);
    EXPECT_EQ(messages[0]["statusMessage"], full);
}

// The prefetch service ends its runs on a thread of its own: its error still reaches the caller and the
// event, and the report is made on the main queue.
TEST_F(RecordPrimerTest, APrefetchEndingOnTheServicesThreadIsReportedOnTheMainQueue) {
    prefetch->autoFinish = false;
    const std::vector<std::pair<corvessa::PrefetchStatusState, std::optional<PageRefPrefetcherErrors>>> cases{
        {corvessa::PrefetchStatusState::done, std::nullopt},
        {corvessa::PrefetchStatusState::error, PageRefPrefetcherErrors::prefetchFailed},
        {corvessa::PrefetchStatusState::stopped, PageRefPrefetcherErrors::aborted},
    };
    // The transaction stays T1 for all three passes, yet each pass starts a run of its own with 4
    // references (2 records times 2 actions), so index is both the run's number and the count of
    // runs before it.
    for (std::size_t index = 0; index < cases.size(); ++index) {
        SCOPED_TRACE(index);
        std::optional<Result<void>> outcome;
        bool reportedOnMain = false;
        primer->prime({record("001", "Account"), record("002", "Account")}, "T1", [&](Result<void> result) {
            reportedOnMain = platform::dispatch::MainQueue::isMainThread();
            outcome = std::move(result);
        });
        testsupport::drainMainUntil([&] { return prefetch->count() == index + 1; }, std::chrono::seconds(10),
                                    "the prefetch run");
        ASSERT_EQ(prefetch->run(index).pageRefs.size(), 4u);
        // The main thread goes on pumping before it joins, since the report can only arrive
        // through its queue. The join ends the thread before index, which it captures by
        // reference, moves on.
        std::thread service([&] { prefetch->state(index, cases[index].first); });
        testsupport::drainMainUntil([&] { return outcome.has_value(); }, std::chrono::seconds(10), "the report");
        service.join();
        EXPECT_TRUE(reportedOnMain);
        EXPECT_EQ(errorOf(*outcome), cases[index].second);
        const auto messages = primingMessages();
        ASSERT_EQ(messages.size(), index + 1);
        EXPECT_EQ(messages.back()["isSuccess"], !cases[index].second.has_value());
        EXPECT_EQ(messages.back()["totalPageRefs"], 4);
    }
}

TEST_F(RecordPrimerTest, ATransactionFetchesQuickActionsAndLayoutIconsOnce) {
    quickActions->allActions["Contact"] = {quickAction("Contact.view")};
    ASSERT_TRUE(prime({record("001", "Account")}, "T1").isSuccess());
    ASSERT_TRUE(prime({record("002", "Account")}, "T1").isSuccess());
    EXPECT_EQ(quickActions->count(QuickActionRequestType::All), 1u);
    EXPECT_EQ(quickActions->count(QuickActionRequestType::MasterLayout), 1u);
    // Another type in the same transaction is fetched and joins the cache.
    ASSERT_TRUE(prime({record("003", "Contact")}, "T1").isSuccess());
    ASSERT_TRUE(prime({record("004", "Account")}, "T1").isSuccess());
    EXPECT_EQ(quickActions->count(QuickActionRequestType::All), 2u);
    // A new transaction starts afresh.
    ASSERT_TRUE(prime({record("005", "Account")}, "T2").isSuccess());
    EXPECT_EQ(quickActions->count(QuickActionRequestType::All), 3u);
    // The three are Account and Contact in T1 and Account in T2. Prefetch runs are not cached, so
    // the five prime() calls give 5 of them.
    EXPECT_EQ(quickActions->count(QuickActionRequestType::MasterLayout), 3u);
    EXPECT_EQ(prefetch->count(), 5u);
}

TEST_F(RecordPrimerTest, WithoutTransactionQuickActionsAreFetchedEachTimeAndIconsOnce) {
    ASSERT_TRUE(prime({record("001", "Account")}, std::nullopt).isSuccess());
    ASSERT_TRUE(prime({record("002", "Account")}, std::nullopt).isSuccess());
    EXPECT_EQ(quickActions->count(QuickActionRequestType::All), 2u);
    EXPECT_EQ(quickActions->count(QuickActionRequestType::MasterLayout), 1u);
    // A transaction resets the cache, "Default" markers included.
    ASSERT_TRUE(prime({record("003", "Account")}, "T1").isSuccess());
    ASSERT_TRUE(prime({record("004", "Account")}, std::nullopt).isSuccess());
    // T1 brings the second layout request and the call after it the third: what was fetched inside
    // the transaction does not serve a call without one.
    EXPECT_EQ(quickActions->count(QuickActionRequestType::MasterLayout), 3u);
}

TEST_F(RecordPrimerTest, RequestsWithoutTypedRecordsSucceedAtOnce) {
    const std::vector<std::vector<tessaline::AnyDestination>> cases{
        {},
        {record("001", std::nullopt)},
        {pageDestination(R"({"type":"standard__quickAction","attributes":{"actionName":"Account.view"}})")},
    };
    for (const auto& destinations : cases) {
        std::optional<Result<void>> outcome;
        primer->prime(destinations, "T1", [&](Result<void> result) { outcome = std::move(result); });
        // Checked without pumping the main queue: the completion has to run inside prime() itself
        // when there is nothing to fetch.
        ASSERT_TRUE(outcome.has_value());
        EXPECT_TRUE(outcome->isSuccess());
    }
    EXPECT_TRUE(quickActions->requests.empty());
    // Typeless records among typed ones are left out.
    ASSERT_TRUE(prime({record("009", std::nullopt), record("001", "Account")}, std::nullopt).isSuccess());
    EXPECT_EQ(prefetch->allPageRefs().size(), 2u);
}

TEST_F(RecordPrimerTest, ThePrimingServiceHoldsThePrimerUntilItIsReleased) {
    ASSERT_EQ(primingService->primers.size(), 1u);
    std::vector<std::string> reports;
    auto callback = [&](const ivrendale::PrimingStatus& status) {
        if (auto* progress = status.as<ivrendale::PrimingStatus::Progress>())
            reports.push_back("progress " + std::to_string(progress->progress).substr(0, 3));
        if (status.as<ivrendale::PrimingStatus::Success>()) reports.push_back("success");
        if (status.as<ivrendale::PrimingStatus::Error>()) reports.push_back("error");
    };
    // Params that are not record params have nothing to prime, so both reports arrive before
    // prime() returns; the record params below need the main queue.
    primingService->primers[0]->prime(std::make_shared<ivrendale::PrimingParams>(), callback);
    EXPECT_EQ(reports, (std::vector<std::string>{"progress 0.0", "success"}));
    reports.clear();
    auto params = std::make_shared<ivrendale::RecordParams>(std::vector<std::shared_ptr<const ivrendale::RecordPrimingEntry>>{
        std::make_shared<ivrendale::RecordPrimingEntry>("Account", std::vector<std::string>{"001"})});
    primingService->primers[0]->prime(params, std::string("T1"), callback);
    testsupport::drainMainUntil([&] { return reports.size() == 3; }, std::chrono::seconds(10), "priming");
    EXPECT_EQ(reports, (std::vector<std::string>{"progress 0.0", "progress 0.3", "success"}));

    std::weak_ptr<VSDKRecordPrimer> weak = primer;
    // The list holds strong pointers, so the primer could not expire here if its own pointer were
    // in the list. The registered entry is therefore a separate object, and the end of the primer
    // takes it out of the list.
    primer.reset();
    EXPECT_TRUE(weak.expired());
    EXPECT_TRUE(primingService->primers.empty());
}

// The rules differ for the two maps: one non-text attribute rejects the whole destination, while
// one non-text state value empties the state and keeps the page reference. So a state with
// recordId "001" and n 1 loses the record id too.
TEST(ConvertToVSDKPageRefTest, OnlyQuickActionPageReferencesWithTextAttributesConvert) {
    struct Case {
        std::string name;
        tessaline::AnyDestination destination;
        std::optional<corvessa::PageRef> expected;
    };
    const std::vector<Case> cases{
        {"state with text", pageDestination(R"({"type":"standard__quickAction","attributes":{"actionName":"A.view"},
                                                "state":{"recordId":"001"}})"),
         corvessa::PageRef{"standard__quickAction", {{"actionName", "A.view"}}, {{"recordId", "001"}}}},
        {"no state", pageDestination(R"({"type":"standard__quickAction","attributes":{"actionName":"A.view"}})"),
         corvessa::PageRef{"standard__quickAction", {{"actionName", "A.view"}}, {}}},
        {"state with a number", pageDestination(R"({"type":"standard__quickAction","attributes":{"actionName":"A.view"},
                                                    "state":{"recordId":"001","n":1}})"),
         corvessa::PageRef{"standard__quickAction", {{"actionName", "A.view"}}, {}}},
        {"attribute with a number",
         pageDestination(R"({"type":"standard__quickAction","attributes":{"actionName":"A.view","n":1}})"), std::nullopt},
        {"another type", pageDestination(R"({"type":"standard__objectPage","attributes":{"objectApiName":"A"}})"),
         std::nullopt},
        {"a record", record("001", "Account"), std::nullopt},
        {"no page reference", quickAction("Account.view"), std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(c.destination);
        EXPECT_EQ(convertToVSDKPageRef(*c.destination), c.expected);
    }
}

class QuickActionPrimerTest : public RecordPrimerTest {
protected:
    // With autoFinish on, the completion has to run before prime() returns; no pumping is done. If
    // it did not, value_or avoids reading an empty optional after the failed expectation.
    Result<void> primeQuickActions(const std::vector<tessaline::AnyDestination>& destinations) {
        std::optional<Result<void>> outcome;
        quickActionPrimer->prime(destinations, "T1", [&](Result<void> result) { outcome = std::move(result); });
        EXPECT_TRUE(outcome.has_value());
        return outcome.value_or(Result<void>::success());
    }
    std::shared_ptr<VSDKQuickActionPrimer> quickActionPrimer = std::make_shared<VSDKQuickActionPrimer>(registry, std::weak_ptr<skelmira::O11yChildContextProvider>());
};

TEST_F(QuickActionPrimerTest, PrefetchesQuickActionDestinationsUnlessTheFirstIsOfAnotherType) {
    const auto view = pageDestination(
        R"({"type":"standard__quickAction","attributes":{"actionName":"Account.view"},"state":{"recordId":"001"}})");
    // The first destination decides: with the record in front nothing is prefetched, even though a
    // quick-action destination follows. With the order turned round, the record is skipped and one
    // reference is prefetched.
    EXPECT_TRUE(primeQuickActions({record("001", "Account"), view}).isSuccess());
    EXPECT_EQ(prefetch->count(), 0u);
    EXPECT_TRUE(primeQuickActions({}).isSuccess());
    EXPECT_TRUE(primeQuickActions({view, record("001", "Account")}).isSuccess());
    ASSERT_EQ(prefetch->count(), 1u);
    EXPECT_EQ(prefetch->run(0).pageRefs,
              (std::vector<corvessa::PageRef>{
                  {"standard__quickAction", {{"actionName", "Account.view"}}, {{"recordId", "001"}}}}));

    // An empty registry gives another error than a manager without a service, which the record
    // primer's test expects as missingPrefetchService.
    registry->removeAll();
    EXPECT_EQ(errorOf(primeQuickActions({view})), PageRefPrefetcherErrors::missingGallowinRequesting);
}

}  // namespace
}  // namespace nolvaren
