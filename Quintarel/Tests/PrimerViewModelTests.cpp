/*
 * Tests the view model that stands between a primer and its observers: its initial values, its
 * adoption of the primer's objects, delivery on the main thread, connectivity and lifetimes. The
 * fixture supplies an in-memory cache, a manual clock and a network path set by hand, and most
 * tests make a model from a primer built on them. Start-up finishes on the main queue, so values
 * read right after make are the initial ones, and the primer's show only once the queue is
 * drained. The path source is shared state, so it is installed before each fixture test and reset
 * after it.
 */
#include "Quintarel/Classes/Presentation/Download/PrimerViewModel.h"

#include "Platform/Dispatch/MainQueue.h"
#include "Platform/Foundation/Clock.h"
#include "Platform/Foundation/TimeZone.h"
#include "Platform/Net/ManualPathSource.h"
#include "Platform/Net/PathSource.h"
#include "Quintarel/Classes/Presentation/Download/LastSyncTime.h"
#include "Quintarel/Classes/Presentation/Download/QuintarelPrimer.h"
#include "Quintarel/Tests/MainQueueSettle.h"
#include "Quintarel/Tests/QuintarelTestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace quintarel {
namespace {

using platform::dispatch::MainQueue;
using platform::net::ManualPathSource;
using platform::net::NetworkPath;
using platform::net::PathStatus;

class PrimerViewModelTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Set before the test body makes a model, so that the model's monitor works from the path
        // the test controls.
        platform::net::setPathSource(path);
        // Runs work left on the shared queue now, so that it cannot mix with this test's own.
        MainQueue::drain();
    }
    void TearDown() override {
        // Drained before the path source is reset, so queued work still runs with the manual path
        // in place.
        MainQueue::drain();
        platform::net::resetPathSource();
    }

    // A primer configured over an in-memory cache (no network: a sync fails at once).
    std::shared_ptr<QuintarelPrimer> makePrimer() {
        // A manual clock and UTC keep the formatted sync time independent of the machine's time
        // and zone.
        auto primer = QuintarelPrimer::make(clock, platform::foundation::TimeZone::utc());
        primer->configure(testing::makePlatformAPI(cache, std::make_shared<testsupport::RecordingLogger>()));
        return primer;
    }

    // Drains until the model has registered with its primer: the registration publishes the last-update
    // text once (after the present value every subscriber gets).
    static bool registered(const std::shared_ptr<PrimerViewModel>& model) {
        int texts = 0;
        // The sink gets the present value at once (1) and the registration's text later (2). Call
        // this before anything else drains the queue: after registration only the first would
        // come, and the wait for 2 would not be met.
        auto subscription = model->lastUpdatedAt.publisher().sink([&](const std::string&) { ++texts; });
        return testing::drainUntil([&] { return texts >= 2; });
    }

    std::shared_ptr<ManualPathSource> path = std::make_shared<ManualPathSource>(NetworkPath{PathStatus::satisfied});
    std::shared_ptr<platform::foundation::ManualClock> clock = std::make_shared<platform::foundation::ManualClock>();
    std::shared_ptr<testsupport::InMemoryCache> cache = std::make_shared<testsupport::InMemoryCache>();
};

TEST_F(PrimerViewModelTest, StartsWithInitialValuesThenAdoptsThePrimersObjectsAndLastUpdate) {
    // Saved in the shared cache before the primer exists, so that the primer has a sync time to
    // format.
    LastSyncTime(cache, clock).save();
    auto primer = makePrimer();
    const auto expectedText = primer->formattedLastSyncTime();
    // An empty text would equal the model's initial value, and the later comparison would prove
    // nothing.
    ASSERT_FALSE(expectedText.empty());

    auto model = PrimerViewModel::make(primer);
    // Nothing has drained the main queue since make, so these checks see the state before
    // registration.
    EXPECT_EQ(model->connectivityStatus.get(), QuintarelStatus::online);
    EXPECT_TRUE(model->progressStatus.get()->objects.get().empty());
    EXPECT_EQ(model->progressStatus.get()->overallStatus.get(), PrimingStatus::neverPrimed());
    EXPECT_TRUE(model->primedRecords.get()->records.get().empty());
    EXPECT_EQ(model->lastUpdatedAt.get(), "");

    ASSERT_TRUE(registered(model));
    EXPECT_EQ(model->lastUpdatedAt.get(), expectedText);
    // Compares the pointers, so the model must hold the primer's own object and not an equal one.
    EXPECT_EQ(model->progressStatus.get(), primer->progressStatus());
    EXPECT_EQ(model->primedRecords.get(), primer->primedRecords());
}

TEST_F(PrimerViewModelTest, ChangesInsideThePrimersStatusReachObserversWithoutANewObject) {
    auto primer = makePrimer();
    auto model = PrimerViewModel::make(primer);
    // Subscribing before the adoption would attach the sink to the initial status object, which
    // the model then replaces.
    ASSERT_TRUE(testing::drainUntil([&] { return model->progressStatus.get() == primer->progressStatus(); }));
    std::vector<PrimingStatus> seen;
    auto subscription = model->progressStatus.get()->overallStatus.publisher().sink(
        [&](const PrimingStatus& status) { seen.push_back(status); });
    primer->progressStatus()->overallStatus = PrimingStatus::inProgress();
    // Only the last entry is checked because the sink also records the present value on
    // subscribing. There is no drain in between, so the change has to arrive synchronously.
    EXPECT_EQ(seen.back(), PrimingStatus::inProgress());
}

TEST_F(PrimerViewModelTest, APrimerReleasedBeforeStartUpLeavesTheInitialValuesAndPerformSyncDoesNothing) {
    auto primer = makePrimer();
    auto model = PrimerViewModel::make(primer);
    std::weak_ptr<QuintarelPrimer> weakPrimer = primer;
    // Released before any drain, while the model's start-up is still waiting on the main queue.
    primer.reset();
    testing::drainUntil([&] { return weakPrimer.expired(); });
    ASSERT_TRUE(weakPrimer.expired());
    MainQueue::drain();
    model->performSync();
    EXPECT_EQ(model->progressStatus.get()->overallStatus.get(), PrimingStatus::neverPrimed());
    EXPECT_TRUE(model->primedRecords.get()->records.get().empty());
    EXPECT_EQ(model->lastUpdatedAt.get(), "");
}

TEST_F(PrimerViewModelTest, NeitherTheModelNorThePrimerKeepsTheOtherAlive) {
    auto primer = makePrimer();
    auto model = PrimerViewModel::make(primer);
    ASSERT_TRUE(registered(model));
    ASSERT_TRUE(testing::drainUntil([&] { return model->primedRecords.get() == primer->primedRecords(); }));

    std::weak_ptr<PrimerViewModel> weakModel = model;
    model.reset();
    // Checked without a drain: the test's pointer must have been the only owner, so neither the
    // primer nor a queued task may hold the model strongly.
    EXPECT_TRUE(weakModel.expired());
    primer->clearInMemoryCaches();  // notices to a listener that is gone
    primer->performSync();
    MainQueue::drain();

    // The other direction: this model stays alive and registered while the primer is released.
    auto second = PrimerViewModel::make(primer);
    MainQueue::drain();
    std::weak_ptr<QuintarelPrimer> weakPrimer = primer;
    primer.reset();
    // Waits instead of checking at once, since work begun by the earlier sync may hold the primer
    // for a moment.
    EXPECT_TRUE(testing::drainUntil([&] { return weakPrimer.expired(); }));
}

// The primer's notices come from its own queue; the model publishes them on the main thread in the
// order they were made.
TEST_F(PrimerViewModelTest, PrimerNoticesArePublishedOnMainInTheirOrder) {
    auto primer = makePrimer();
    auto model = PrimerViewModel::make(primer);
    ASSERT_TRUE(registered(model));
    MainQueue::drain();

    std::vector<std::string> published;
    bool offMain = false;
    auto records = model->primedRecords.publisher().sink([&](const auto&) {
        // Accumulates with |=, so a single delivery off the main thread is remembered to the end.
        offMain |= !MainQueue::isMainThread();
        published.push_back("records");
    });
    auto status = model->progressStatus.publisher().sink([&](const auto&) {
        offMain |= !MainQueue::isMainThread();
        published.push_back("status");
    });
    auto text = model->lastUpdatedAt.publisher().sink([&](const auto&) {
        offMain |= !MainQueue::isMainThread();
        published.push_back("text");
    });
    // Subscribing has already recorded "records", "status" and "text". Left in place, that last
    // "text" would end the wait below at once, before any real notice came.
    published.clear();  // the present values

    std::thread([&] {
        primer->clearInMemoryCaches();  // records, then status
        primer->performSync();          // a failing sync: status (InProgress, Error), then the text
    }).join();
    // The text is the last notice of the failing sync, so seeing it at the end means the earlier
    // ones have arrived.
    ASSERT_TRUE(testing::drainUntil([&] { return !published.empty() && published.back() == "text"; }));
    EXPECT_FALSE(offMain);
    // A lower bound, as the order of the first two and the final text matter here, not the exact
    // count. It also guards the indexing below.
    ASSERT_GE(published.size(), 3u);
    EXPECT_EQ(published[0], "records");
    EXPECT_EQ(published[1], "status");
    EXPECT_EQ(model->progressStatus.get()->overallStatus.get().kind(), PrimingStatus::Kind::Error);
}

TEST_F(PrimerViewModelTest, ConnectivityFollowsTheMonitorAndStaysOnlineUntilItReports) {
    // Set before the model is made, so the online value read next can only be the default and not
    // a report.
    path->setPath(NetworkPath{PathStatus::unsatisfied});
    auto model = PrimerViewModel::make(makePrimer());
    EXPECT_EQ(model->connectivityStatus.get(), QuintarelStatus::online);
    ASSERT_TRUE(testing::drainUntil([&] { return model->connectivityStatus.get() == QuintarelStatus::offline; }));

    path->setPath(NetworkPath{PathStatus::satisfied});
    EXPECT_TRUE(testing::drainUntil([&] { return model->connectivityStatus.get() == QuintarelStatus::online; }));
    path->setPath(NetworkPath{PathStatus::unsatisfied});
    EXPECT_TRUE(testing::drainUntil([&] { return model->connectivityStatus.get() == QuintarelStatus::offline; }));
}

// The model's end stops its monitor and clears the handler, so a later path change reaches nothing that is
// gone (the sanitizer builds would report a use after its end).
TEST_F(PrimerViewModelTest, AMonitorReportAfterTheModelEndedChangesNothing) {
    auto model = PrimerViewModel::make(makePrimer());
    // The model ends before any drain, so whatever its start-up queued runs after it is gone. The
    // test has no expectation and passes by reaching its end.
    model.reset();
    path->setPath(NetworkPath{PathStatus::unsatisfied});
    MainQueue::drain();
}

TEST(QuintarelStatusTest, RawValuesAreExactIncludingLetterCase) {
    struct Case {
        const char* raw;
        // nullopt marks a raw text that must be rejected, such as "Online", which differs from
        // "online" only in its first letter.
        std::optional<QuintarelStatus> status;
    };
    for (const auto& [raw, status] : std::vector<Case>{{"online", QuintarelStatus::online},
                                                       {"offline", QuintarelStatus::offline},
                                                       {"Online", std::nullopt},
                                                       {"OFFLINE", std::nullopt},
                                                       {"", std::nullopt}}) {
        EXPECT_EQ(quintarelStatusFromRawValue(raw), status) << raw;
        // Accepted values must also convert back to the same text; rejected ones have no status to
        // convert.
        if (status) {
            EXPECT_EQ(rawValue(*status), raw);
        }
    }
}

}  // namespace
}  // namespace quintarel
