/*
 * Exercises the location manager and its service together, through the reports that reach a
 * delegate. The fixture gives a test its own temporary folder, a service that stores regions in a
 * file there, a manager on that service and a delegate that turns reports into text. Reports
 * travel through the main queue, so tests act, drain the queue and compare the collected lines in
 * order. Persistence is checked by making another service on the same file.
 */
#include "Platform/Dispatch/MainQueue.h"
#include "Platform/Foundation/FileReplacement.h"
#include "Platform/Foundation/Tests/FileCallsDoubles.h"
#include "Platform/Location/LocationManager.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <limits>
#include <string>
#include <vector>

namespace platform::location {
namespace {

using dispatch::MainQueue;

// Records every report as a line of text.
class RecordingDelegate : public LocationManagerDelegate {
public:
    void didChangeAuthorization(LocationManager&, AuthorizationStatus status) override {
        events.push_back("authorization " + std::to_string(static_cast<int>(status)));
    }
    void didEnterRegion(LocationManager&, const Region& region) override {
        events.push_back("enter " + region.identifier);
    }
    void didExitRegion(LocationManager&, const Region& region) override {
        events.push_back("exit " + region.identifier);
    }
    void didStartMonitoring(LocationManager&, const Region& region) override {
        events.push_back("started " + region.identifier);
    }
    void monitoringDidFail(LocationManager&, const std::optional<Region>& region,
                           const foundation::Error& error) override {
        events.push_back("failed " + (region ? region->identifier : std::string("?")) + ": " + error.description());
    }

    std::vector<std::string> events;
};

class LocationTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Work left on the main queue by an earlier test runs before the delegate is set, so it
        // adds no line to this test's events.
        MainQueue::drain();
        manager->setDelegate(delegate);
    }
    void TearDown() override { std::filesystem::remove_all(folder); }

    // Runs what is queued, then returns the lines gathered since the last call and clears them, so
    // an expectation sees only new reports.
    std::vector<std::string> drainEvents() {
        MainQueue::drain();
        auto events = delegate->events;
        delegate->events.clear();
        return events;
    }

    // The test's name keeps the folders of different tests apart. Members initialise in
    // declaration order, so folder must precede service, and service must precede manager.
    std::filesystem::path folder =
        std::filesystem::temp_directory_path() /
        ("location-test-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
         ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::shared_ptr<LocationService> service = LocationService::make(folder / "regions.json");
    std::shared_ptr<LocationManager> manager = LocationManager::make(service);
    std::shared_ptr<RecordingDelegate> delegate = std::make_shared<RecordingDelegate>();
};

TEST_F(LocationTest, ReportsTheAuthorisationWhenTheDelegateIsSetAndOnEveryChange) {
    EXPECT_EQ(drainEvents(), std::vector<std::string>{"authorization 0"});
    manager->requestWhenInUseAuthorization();
    EXPECT_TRUE(service->isPromptPending());
    // A prompt that is still pending has not changed the status, so there is nothing to report
    // yet.
    EXPECT_TRUE(drainEvents().empty());
    service->answerPrompt(AuthorizationStatus::authorizedWhenInUse);
    EXPECT_EQ(drainEvents(), std::vector<std::string>{"authorization 4"});
    manager->requestWhenInUseAuthorization();
    // Asking again once the user has answered shows no second prompt, so the count stays at 1.
    EXPECT_EQ(service->promptCount(), 1u);
    // Setting the status already held (4) reports nothing; the drain below finds just the change
    // to 9.
    service->setAuthorizationStatus(AuthorizationStatus::authorizedWhenInUse);
    service->setAuthorizationStatus(static_cast<AuthorizationStatus>(9));
    EXPECT_EQ(drainEvents(), std::vector<std::string>{"authorization 9"});
}

TEST_F(LocationTest, PromptAnswerPolicyAnswersAtOnce) {
    drainEvents();
    service->setPromptAnswer(AuthorizationStatus::denied);
    manager->requestWhenInUseAuthorization();
    EXPECT_FALSE(service->isPromptPending());
    EXPECT_EQ(drainEvents(), std::vector<std::string>{"authorization 2"});
}

TEST_F(LocationTest, RefusesInvalidRadiusAndTheTwentyFirstRegion) {
    drainEvents();
    const double radii[] = {0, -5, std::numeric_limits<double>::infinity(), std::nan("")};
    for (double radius : radii) manager->startMonitoring(Region::circular(1, 2, radius, "bad"));
    auto events = drainEvents();
    ASSERT_EQ(events.size(), 4u);
    // rfind with position 0 matches only at the start, so this checks the prefix and leaves the
    // rest of the message open.
    for (const auto& event : events) EXPECT_EQ(event.rfind("failed bad: The region is not valid", 0), 0u) << event;

    // R0 to R19 fill the limit of 20, so R21 is the twenty-first region despite the numbering from
    // 0.
    for (int i = 0; i < 20; ++i) manager->startMonitoring(Region::circular(1, 2, 100, "R" + std::to_string(i)));
    manager->startMonitoring(Region::circular(1, 2, 100, "R21"));
    manager->startMonitoring(Region::circular(3, 4, 50, "R3"));  // replaces, does not count again
    events = drainEvents();
    // 20 starts at indices 0 to 19, the refusal of R21 at 20 and the second start of R3 at 21 make
    // 22 reports.
    ASSERT_EQ(events.size(), 22u);
    EXPECT_EQ(events[19], "started R19");
    EXPECT_EQ(events[20], "failed R21: The application monitors the most regions it may.");
    EXPECT_EQ(events[21], "started R3");
    EXPECT_EQ(manager->monitoredRegions().size(), 20u);
}

TEST_F(LocationTest, RegionsAreSharedByManagersAndSurviveRestarts) {
    manager->startMonitoring(Region::circular(10, 20, 100, "A"));
    manager->startMonitoring(Region::other("beacon"));
    auto other = LocationManager::make(service);
    EXPECT_EQ(other->monitoredRegions().size(), 2u);

    auto restarted = LocationService::make(folder / "regions.json");
    auto regions = restarted->monitoredRegions();
    ASSERT_EQ(regions.size(), 2u);
    // Region's defaulted equality compares every field, so the file must bring back the centre,
    // the radius and both notify flags as well as the identifier.
    EXPECT_EQ(regions[0], Region::circular(10, 20, 100, "A"));
    EXPECT_FALSE(regions[1].isCircular());

    // The identifier alone selects the region to stop: this one has another kind and a zero centre
    // and radius, yet it removes the circular A. The change also reaches the file, where only the
    // beacon remains.
    other->stopMonitoring(Region::other("A"));
    EXPECT_EQ(LocationService::make(folder / "regions.json")->monitoredRegions().size(), 1u);
}

// The regions' folder is made with the first change, durable in its parent before the file is written.
TEST_F(LocationTest, RegionsAreReplacedDurablyAndAWriteCutShortLeavesNoTemporaryAtTheNextStart) {
    namespace files = foundation::testing;
    const auto file = folder / "regions.json";
    {
        files::RecordingFileCalls calls;
        foundation::ScopedFileCalls scope(calls);
        manager->startMonitoring(Region::other("A"));
        // The order matters: the contents must be on disk before the rename gives them the real
        // name, and the folder flush afterwards makes the rename itself durable.
        EXPECT_EQ(calls.callsFor(file), (std::vector<std::string>{"flush temporary", "rename", "flush folder"}));
        EXPECT_EQ(calls.foldersMade(), std::vector<std::filesystem::path>{folder});
        EXPECT_EQ(calls.foldersNotFlushedIntoTheirParents(), std::vector<std::filesystem::path>{});
    }
    {
        files::CutShortFileCalls cut("regions.json");
        foundation::ScopedFileCalls scope(cut);
        EXPECT_THROW(manager->startMonitoring(Region::other("B")), files::WriteCutShort);
    }
    // The two entries are the intact regions.json and the temporary file of the interrupted write.
    ASSERT_EQ(std::distance(std::filesystem::directory_iterator(folder), {}), 2);
    // Only A is loaded, since B's write never replaced the file. Making this service also clears
    // the leftover temporary, which the count of 1 below confirms.
    EXPECT_EQ(LocationService::make(file)->monitoredRegions().size(), 1u);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder), {}), 1);
}

TEST_F(LocationTest, CrossingBoundariesReportsEntryAndExitAsTheFlagsAsk) {
    auto entryOnly = Region::circular(48.0, 2.0, 500, "entryOnly");
    entryOnly.notifyOnExit = false;
    manager->startMonitoring(entryOnly);
    manager->startMonitoring(Region::circular(48.0, 2.0, 1000, "both"));
    drainEvents();

    service->moveTo(48.1, 2.0);  // about 11 km north: first position, no report
    service->moveTo(48.0, 2.0);
    // "both" comes first although entryOnly was registered first, so the reports do not follow the
    // order of registration.
    EXPECT_EQ(drainEvents(), (std::vector<std::string>{"enter both", "enter entryOnly"}));
    // Staying in place crosses no boundary. The next move goes beyond 500 m but stays within 1000
    // m, so only entryOnly is left, and its notifyOnExit is false: the drain finds nothing.
    service->moveTo(48.0, 2.0);
    service->moveTo(48.0063, 2.0);  // about 700 m north: leaves the small region only
    EXPECT_TRUE(drainEvents().empty());
    service->moveTo(48.1, 2.0);
    EXPECT_EQ(drainEvents(), std::vector<std::string>{"exit both"});
}

TEST_F(LocationTest, ReportsNothingAfterTheDelegateIsGone) {
    drainEvents();
    manager->startMonitoring(Region::circular(0, 0, 10, "A"));
    delegate.reset();
    // The start's report was queued while the delegate lived. That one item still runs after the
    // reset, hence 1, and must cope with a delegate that no longer exists.
    EXPECT_EQ(MainQueue::drain(), 1u);
}

}  // namespace
}  // namespace platform::location
