/*
 * Checks when the sync model starts and stops the draft queue, and how it reports each sync as an
 * instrumentation transaction. Queue contents and connectivity are set before the model is
 * created, because it decides from both whether to sync at start-up. Tests then push queue events,
 * path changes or clock time into the fakes and read back the queue calls, the published state and
 * the events of stopped transactions. The time-out runs on a fake clock, while path reports arrive
 * on a real queue and need a short real wait.
 */
#include "Nolvaren/Classes/Presentation/ViewModels/DraftStatusViewModel.h"

#include "Nolvaren/Tests/NolvarenTestPlatform.h"

#include <gtest/gtest.h>

#include <limits>
#include <thread>

namespace nolvaren {
namespace {

using dastrel::DraftManagerState;
using dastrel::DraftQueueItemOperationType;
using dastrel::DraftQueueState;
using platform::foundation::JSON;
using testing::draft;
using namespace std::chrono_literals;

// Drives one model through fakes that outlive it. The destructor releases the model and settles,
// so that work set off by the release ends while the platform still exists.
class DraftStatusViewModelTest : public ::testing::Test {
protected:
    ~DraftStatusViewModelTest() override {
        model.reset();
        platform.settle();
    }

    void start(std::vector<dastrel::DraftQueueItem> items, bool online = true) {
        // Both inputs of the start-up decision are in place before create(). Set later, they would
        // reach the model as changes and test another path.
        platform.drafts->setState({DraftQueueState::stopped, std::move(items)});
        setOnline(online);
        model = DraftStatusViewModel::create(platform.services, platform.flags, platform.navigation,
                                             platform.instrumentation, platform.registry);
        platform.settle();
        // The first path report has to arrive here. Coming later, it could be taken for a network
        // change that the test made.
        letTheMonitorReport();
    }
    // The monitor reports the path it starts with on its own queue; lets that report arrive.
    void letTheMonitorReport() {
        std::this_thread::sleep_for(20ms);
        platform.settle();
    }
    void setOnline(bool online) {
        platform.path->setPath({online ? platform::net::PathStatus::satisfied : platform::net::PathStatus::unsatisfied});
    }
    // The state is what the queue holds after the event, the item is what the event is about. The
    // two may differ: a completed "a" is passed along with a state that lists only b, c and d.
    void change(DraftManagerState state, DraftQueueItemOperationType type,
                std::optional<dastrel::DraftQueueItem> item) {
        platform.drafts->change(std::move(state), type, std::move(item));
        platform.settle();
    }
    std::size_t itemCount() const { return model->draftItems.get().size(); }
    // The sync-status message that the last stop of a transaction carried.
    JSON lastStopSchema() const {
        const auto stops = platform.instrumentation->stoppedWithEvent();
        // Gives a null JSON when nothing has stopped yet, or when the last stop carried no event
        // or attributes.
        if (stops.empty() || !stops.back().second || !stops.back().second->attributes) return JSON();
        return stops.back().second->attributes->value("schemaData", JSON());
    }

    testing::NolvarenTestPlatform platform;
    std::shared_ptr<DraftStatusViewModel> model;
};

// Four conditions must hold together: online, automatic queue not disabled, at least one draft,
// and no error on the first draft. An error on a later draft does not count. When one condition
// fails, the model calls stop instead of making no call. Passing "[]" as the error body is enough
// to mark a draft as failed.
TEST_F(DraftStatusViewModelTest, StartUpStartsTheQueueOnlyWhenOnlineEnabledCleanAndPending) {
    struct Case {
        const char* name;
        bool online;
        bool disabled;
        std::vector<dastrel::DraftQueueItem> items;
        const char* queueCall;
        bool syncing;
    };
    const Case cases[] = {
        {"online with clean drafts", true, false, {draft("a", "r1"), draft("b", "r2")}, "start", true},
        {"a failed later draft does not block", true, false, {draft("a", "r1"), draft("b", "r2", {}, "[]")}, "start", true},
        {"offline", false, false, {draft("a", "r1"), draft("b", "r2")}, "stop", false},
        {"automatic queue disabled", true, true, {draft("a", "r1")}, "stop", false},
        {"nothing pending", true, false, {}, "stop", false},
        {"a failed first draft blocks", true, false, {draft("a", "r1", {}, "[]"), draft("b", "r2")}, "stop", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        platform.flags->values["Drafts.disableAutomaticQueue"] = c.disabled;
        // The cases share one platform, so recorded calls are cleared and started transactions are
        // compared with the number before the case.
        platform.drafts->clearCalls();
        const auto startedBefore = platform.instrumentation->started().size();
        start(c.items, c.online);
        EXPECT_EQ(platform.drafts->calls(), std::vector<std::string>{c.queueCall});
        EXPECT_EQ(model->isSyncing.get(), c.syncing);
        EXPECT_EQ(itemCount(), c.items.size());
        EXPECT_EQ(platform.instrumentation->started().size() - startedBefore, c.syncing ? 1u : 0u);
        if (c.syncing) {
            EXPECT_EQ(model->syncTotal(), static_cast<std::int64_t>(c.items.size()));
            EXPECT_EQ(platform.instrumentation->started().back().name, "DraftSync");
        }
        // Each case releases its model before the next one creates another, otherwise two models
        // would listen to the same queue.
        model.reset();
        platform.settle();
    }
}

TEST_F(DraftStatusViewModelTest, TheQueueStartsWhenTheNetworkReturns) {
    start({draft("a", "r1"), draft("b", "r2")}, false);
    ASSERT_FALSE(model->isSyncing.get());
    platform.drafts->clearCalls();
    setOnline(true);
    platform.settleUntil([&] { return model->isSyncing.get(); }, "queue start after reconnect");
    // Waits once more before counting, so that a second start caused by a late report would be
    // seen.
    letTheMonitorReport();
    EXPECT_EQ(platform.drafts->calls(), std::vector<std::string>{"start"});
    EXPECT_EQ(model->syncTotal(), 2);
    EXPECT_EQ(platform.instrumentation->started().size(), 1u);
    // A path report that leaves the device online is no network change: the sync goes on.
    setOnline(true);
    letTheMonitorReport();
    EXPECT_TRUE(model->isSyncing.get());
    EXPECT_EQ(platform.drafts->calls(), std::vector<std::string>{"start"});
}

// With the flag set, losing the connection stops the queue and republishes its items. Regaining it
// republishes them again, here the third draft, but adds neither a start nor a second stop.
TEST_F(DraftStatusViewModelTest, WithTheAutomaticQueueDisabledNetworkChangesStopTheQueueAndPublishItsItems) {
    platform.flags->values["Drafts.disableAutomaticQueue"] = true;
    start({draft("a", "r1")});
    ASSERT_EQ(itemCount(), 1u);
    platform.drafts->setState({DraftQueueState::stopped, {draft("a", "r1"), draft("b", "r2")}});
    platform.drafts->clearCalls();
    setOnline(false);
    platform.settleUntil([&] { return itemCount() == 2; }, "the items after the connection went");
    EXPECT_EQ(platform.drafts->calls(), std::vector<std::string>{"stop"});
    EXPECT_FALSE(model->isSyncing.get());
    platform.drafts->setState({DraftQueueState::stopped, {draft("a", "r1"), draft("b", "r2"), draft("c", "r3")}});
    setOnline(true);
    platform.settleUntil([&] { return itemCount() == 3; }, "the items after the connection came back");
    letTheMonitorReport();
    EXPECT_EQ(platform.drafts->calls(), std::vector<std::string>{"stop"});
    EXPECT_FALSE(model->isSyncing.get());
}

// Each report reads the current path: a quick flap (offline, then online) can reach the model as two
// reports that both read online, while a draft made in between waits in the stopped queue. A report that
// finds the device online still starts that sync.
TEST_F(DraftStatusViewModelTest, AnOnlineReportStartsADueSyncEvenWhenItSeemsToChangeNothing) {
    start({}, true);
    ASSERT_FALSE(model->isSyncing.get());
    platform.drafts->setState({DraftQueueState::stopped, {draft("a", "r1")}});
    platform.drafts->clearCalls();
    // No wait between the two settings, so the model may see the flap as one offline and one
    // online report or as two online ones. The outcome has to be the same.
    setOnline(false);
    setOnline(true);
    platform.settleUntil([&] { return model->isSyncing.get(); }, "the due sync");
    // Only the last call is compared, because a stop for the offline report may or may not come
    // before the start.
    EXPECT_EQ(platform.drafts->calls().back(), "start");
    EXPECT_EQ(itemCount(), 1u);
}

// The event carries an empty queue, but without an item the model disregards it as a whole: the
// count stays at 1 instead of dropping to 0.
TEST_F(DraftStatusViewModelTest, AChangeWithoutAnItemChangesNothing) {
    start({draft("a", "r1")}, false);
    platform.drafts->clearCalls();
    change({DraftQueueState::stopped, {}}, DraftQueueItemOperationType::ItemDeleted, std::nullopt);
    EXPECT_EQ(itemCount(), 1u);
    EXPECT_TRUE(platform.drafts->calls().empty());
}

// An added draft is merged when the queue holds a failed draft for the same record; the recorded
// pair names the added draft first, then the failed one. The queue is started again only after a
// successful merge, and a refused one is logged and goes no further.
TEST_F(DraftStatusViewModelTest, AnAddedDraftIsMergedIntoTheFailedDraftOfItsRecord) {
    struct Case {
        const char* name;
        dastrel::DraftQueueItem added;
        std::optional<std::string> mergeError;
        std::vector<std::pair<std::string, std::string>> merges;
        bool startedAgain;
    };
    const Case cases[] = {
        {"same record", draft("new", "r1"), std::nullopt, {{"new", "failed"}}, true},
        {"no target id", draft("new"), std::nullopt, {}, false},
        {"no failed draft of that record", draft("new", "r9"), std::nullopt, {}, false},
        {"the merge fails", draft("new", "r1"), "refused", {{"new", "failed"}}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets its own manager, since recorded merges and a configured merge failure
        // would carry over into the next one.
        platform.drafts = std::make_shared<testing::FakeDraftManager>();
        platform.services = std::make_shared<testsupport::WorkerServicesManager>(nullptr, platform.drafts);
        if (c.mergeError) platform.drafts->failMergeWith(*c.mergeError);
        platform.logger->clear();
        start({draft("clean", "r0")});  // syncing already
        ASSERT_TRUE(model->isSyncing.get());
        // Drops the start made at start-up, so the start counted below can only come from the
        // merge.
        platform.drafts->clearCalls();
        const DraftManagerState state{DraftQueueState::started, {draft("clean", "r0"), draft("failed", "r1", {}, "[]"), c.added}};
        change(state, DraftQueueItemOperationType::ItemAdded, c.added);
        EXPECT_EQ(platform.drafts->merges(), c.merges);
        const auto calls = platform.drafts->calls();
        EXPECT_EQ(std::count(calls.begin(), calls.end(), "start"), c.startedAgain ? 1 : 0);
        if (c.mergeError) {
            EXPECT_TRUE(platform.logger->contains("Merge Draft error = refused", tessaline::LogLevel::error));
        }
        EXPECT_EQ(platform.logger->contains("Successfully merged errored draft", tessaline::LogLevel::info),
                  c.startedAgain);
        model.reset();
        platform.settle();
    }
}

// Four drafts begin, one completes: the stopped transaction reports the 3 drafts left, not the 4
// it began with, and a new transaction with another id takes over for the rest.
TEST_F(DraftStatusViewModelTest, ACompletedItemWithDraftsLeftEndsTheTransactionAndStartsAnother) {
    start({draft("a", "r1"), draft("b", "r2"), draft("c", "r3"), draft("d", "r4")});
    const auto first = *model->transactionID();
    change({DraftQueueState::started, {draft("b", "r2"), draft("c", "r3"), draft("d", "r4")}},
           DraftQueueItemOperationType::ItemCompleted, draft("a", "r1"));
    const auto stops = platform.instrumentation->stoppedWithEvent();
    ASSERT_EQ(stops.size(), 1u);
    EXPECT_EQ(stops[0].first, first);
    const auto schema = lastStopSchema();
    EXPECT_EQ(schema.value("totalCount", 0), 3);
    EXPECT_EQ(schema.value("isSuccess", false), true);
    EXPECT_EQ(schema.value("statusMessage", ""), "Draft Sync Success");
    EXPECT_EQ(platform.instrumentation->started().size(), 2u);
    EXPECT_NE(*model->transactionID(), first);
    // The re-armed time-out counts from the completed item.
    platform.clock.advance(20s);
    platform.settle();
    EXPECT_TRUE(model->isSyncing.get());
}

TEST_F(DraftStatusViewModelTest, TheLastCompletedItemStopsTheQueueThenTheTransaction) {
    start({draft("a", "r1")});
    platform.drafts->clearCalls();
    change({DraftQueueState::started, {}}, DraftQueueItemOperationType::ItemCompleted, draft("a", "r1"));
    EXPECT_EQ(platform.drafts->calls(), std::vector<std::string>{"stop"});
    EXPECT_FALSE(model->isSyncing.get());
    // The default of -1 keeps a missing count apart from the real zero expected once the queue is
    // empty.
    EXPECT_EQ(lastStopSchema().value("totalCount", -1), 0);
    EXPECT_EQ(platform.instrumentation->started().size(), 1u);
}

TEST_F(DraftStatusViewModelTest, AFailedItemStopsTheQueueThenFailsTheTransactionWithoutText) {
    start({draft("a", "r1"), draft("b", "r2")});
    platform.drafts->clearCalls();
    change({DraftQueueState::error, {draft("a", "r1", {}, "[]"), draft("b", "r2")}}, DraftQueueItemOperationType::ItemFailed,
           draft("a", "r1", {}, "[]"));
    EXPECT_EQ(platform.drafts->calls(), std::vector<std::string>{"stop"});
    EXPECT_TRUE(model->hasDraftConflict());
    const auto schema = lastStopSchema();
    // The defaults passed to value() all differ from what is expected, so a field that is absent
    // cannot pass for a correct one. The count of 2 includes the failed draft.
    EXPECT_EQ(schema.value("isSuccess", true), false);
    EXPECT_EQ(schema.value("totalCount", 0), 2);
    EXPECT_EQ(schema.value("statusMessage", "x"), "");
    EXPECT_EQ(model->statusMessage(), "");
}

TEST_F(DraftStatusViewModelTest, ThirtySecondsWithoutProgressStopTheSyncAndSendOneToast) {
    start({draft("a", "r1"), draft("b", "r2")});
    platform.drafts->clearCalls();
    // 29 seconds and then 1 more place the limit at exactly 30: still syncing just before, stopped
    // on reaching it.
    platform.clock.advance(29s);
    platform.settle();
    EXPECT_TRUE(model->isSyncing.get());
    platform.clock.advance(1s);
    platform.settleUntil([&] { return !model->isSyncing.get(); }, "time-out");
    platform.settle();
    EXPECT_EQ(platform.drafts->calls(), std::vector<std::string>{"stop"});
    EXPECT_TRUE(platform.logger->contains("Draft sync processing timed out", tessaline::LogLevel::warning));
    const auto schema = lastStopSchema();
    EXPECT_EQ(schema.value("isSuccess", true), false);
    EXPECT_EQ(schema.value("statusMessage", ""), "Draft sync failed on low connectivity");
    const auto references = platform.navigation->pageReferences();
    ASSERT_EQ(references.size(), 1u);
    EXPECT_EQ(references[0]["type"], "native__displayToast");
    EXPECT_EQ(references[0]["attributes"],
              (JSON{{"title", "Unfortunately, there was a problem syncing your offline drafts."},
                    {"toastURL", ""},
                    {"variant", "info"}}));
}

TEST_F(DraftStatusViewModelTest, AStoppedQueueDisarmsTheTimeOut) {
    start({draft("a", "r1")});
    change({DraftQueueState::stopped, {draft("a", "r1")}}, DraftQueueItemOperationType::QueueStopped, draft("a", "r1"));
    ASSERT_FALSE(model->isSyncing.get());
    // Goes past the 30 second limit; a timer still armed would have sent its toast by now.
    platform.clock.advance(31s);
    platform.settle();
    EXPECT_TRUE(platform.navigation->pageReferences().empty());
}

TEST_F(DraftStatusViewModelTest, AReleasedModelUnsubscribesOnceAndIgnoresLaterChangesAndTimers) {
    start({draft("a", "r1")});
    ASSERT_EQ(platform.drafts->listenerCount(), 1u);
    model.reset();
    platform.settle();
    EXPECT_EQ(platform.drafts->unsubscribes(), 1);
    EXPECT_EQ(platform.drafts->listenerCount(), 0u);
    platform.drafts->clearCalls();
    // The sync had armed a time-out when the model went away. A timer that still acted would show
    // as a stop call or a toast.
    platform.clock.advance(31s);
    platform.settle();
    EXPECT_TRUE(platform.drafts->calls().empty());
    EXPECT_TRUE(platform.navigation->pageReferences().empty());
}

TEST(DraftCountTest, CountsAboveTheUnsigned32BitRangeAreClamped) {
    constexpr auto limit = std::numeric_limits<std::uint32_t>::max();
    EXPECT_EQ(schemaDraftCount(3), 3u);
    EXPECT_EQ(schemaDraftCount(limit), limit);
    // One above the limit is 4294967296, which a plain narrowing to 32 bits would turn into 0. The
    // clamp reports the largest value instead.
    EXPECT_EQ(schemaDraftCount(static_cast<std::size_t>(limit) + 1), limit);
}

}  // namespace
}  // namespace nolvaren
