/*
 * Drives a `NetworkMonitorService` from the test thread while a `ManualPathSource`, installed by
 * the fixture, plays the network. A test changes the path or calls start and stop, and the service
 * answers through its handlers, partly on another thread. `HandlerCalls` therefore counts the
 * calls under a mutex and notes wrong threads or overlaps as flags, which the test reads at its
 * end. Status counts are waited for, since a report may arrive after the call that caused it has
 * returned.
 */
#include "Ravensel/Services/NetworkMonitorService.h"

#include "Platform/Net/ManualPathSource.h"
#include "Platform/Net/PathSource.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace ravensel {
namespace {

using namespace std::chrono_literals;
using platform::net::ManualPathSource;
using platform::net::NetworkPath;
using platform::net::PathStatus;

constexpr NetworkPath kOnline{PathStatus::satisfied};
constexpr NetworkPath kOffline{PathStatus::unsatisfied};

// Serves for both expected and recorded counts. The tables fill it by position, so field order
// matters: `{1, 0, 2}` is one start, no stop and two status changes.
struct Counts {
    int starts = 0;
    int stops = 0;
    int statusChanges = 0;
};

// The calls of a service's handlers, each checked to run where the service says: start and stop on the
// owner's (test) thread, status changes elsewhere and never two at once.
class HandlerCalls {
public:
    // Installs the three handlers; the status handler keeps `captured` alive for as long as it exists.
    void watch(NetworkMonitorService& service, std::shared_ptr<void> captured = nullptr) {
        // The handlers capture a bare `this`, so this object has to outlive any call the service
        // can still make.
        service.setDidStartMonitoringHandler([this] { onOwnerThread(&Counts::starts); });
        service.setDidStopMonitoringHandler([this] { onOwnerThread(&Counts::stops); });
        service.setNetStatusChangeHandler(statusHandler(std::move(captured)));
    }

    // The lambda copies `captured` and the parameter dies on return. If the caller moved its
    // pointer in, the handler and its copies hold the last references.
    NetworkMonitorService::Handler statusHandler(std::shared_ptr<void> captured = nullptr) {
        return [this, captured] { onStatusChange(); };
    }

    // The counts once at least `statusChanges` status changes have arrived (waiting at most 10 s).
    Counts once(int statusChanges) {
        std::unique_lock lock(mutex_);
        // The predicate is tested before sleeping, so `once(0)` is a plain snapshot. On timeout
        // the counts come back as they stand, and the caller's comparison fails instead of the
        // test hanging.
        changed_.wait_for(lock, 10s, [&] { return counts_.statusChanges >= statusChanges; });
        return counts_;
    }

    void expectEachOnItsThread() const {
        std::lock_guard lock(mutex_);
        EXPECT_FALSE(startOrStopOffOwnerThread_);
        EXPECT_FALSE(statusOnOwnerThread_);
        EXPECT_FALSE(overlappingStatusChanges_);
    }

private:
    // The member pointer picks the counter to raise. No notification is needed, because `once`
    // waits on status changes alone.
    void onOwnerThread(int Counts::*count) {
        std::lock_guard lock(mutex_);
        if (std::this_thread::get_id() != owner_) startOrStopOffOwnerThread_ = true;
        ++(counts_.*count);
    }

    // The mutex is released during the sleep on purpose. Were it held throughout, a second report
    // would block at the first lock and `inStatusChange_` could never be seen set.
    void onStatusChange() {
        {
            std::lock_guard lock(mutex_);
            if (std::this_thread::get_id() == owner_) statusOnOwnerThread_ = true;
            if (inStatusChange_) overlappingStatusChanges_ = true;
            inStatusChange_ = true;
        }
        std::this_thread::sleep_for(1ms);  // widens the window in which a second report would overlap
        std::lock_guard lock(mutex_);
        inStatusChange_ = false;
        // Counted at the end, so a caller of `once(n)` wakes when n reports have passed the sleep,
        // not merely begun.
        ++counts_.statusChanges;
        changed_.notify_all();
    }

    // Taken at construction, so the object must be created on the thread that starts and stops the
    // service.
    const std::thread::id owner_ = std::this_thread::get_id();
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    Counts counts_;
    bool inStatusChange_ = false;
    bool startOrStopOffOwnerThread_ = false;
    bool statusOnOwnerThread_ = false;
    bool overlappingStatusChanges_ = false;
};

class NetworkMonitorServiceTest : public ::testing::Test {
protected:
    // Runs after `source` is initialised and before a test body makes its service, so the service
    // finds the manual source in place.
    NetworkMonitorServiceTest() { platform::net::setPathSource(source); }
    ~NetworkMonitorServiceTest() override { platform::net::resetPathSource(); }

    std::shared_ptr<ManualPathSource> source = std::make_shared<ManualPathSource>(kOnline);
    HandlerCalls calls;
};

// One service runs through all the steps, so each expectation builds on the steps before it, and
// moving or adding a step shifts the later counts.
TEST_F(NetworkMonitorServiceTest, StatesFollowStartAndStopAndStatusChangesFollowThePath) {
    struct Step {
        const char* name;
        std::function<void(NetworkMonitorService&)> act;
        bool connected;
        Counts counts;  // since the service was made
    };
    const std::vector<Step> steps{
        {"fresh: idle, nothing called", [](auto&) {}, false, {0, 0, 0}},
        {"stop while idle does nothing", [](auto& s) { s.stopMonitoring(); }, false, {0, 0, 0}},
        {"a path change while idle is not heard", [&](auto&) { source->setPath(kOffline); }, false, {0, 0, 0}},
        {"start reads the path now and reports it once",
         [&](auto& s) {
             // The step before left the path offline. Setting it online while the service is idle
             // adds no report, so the count becomes 1 from the start alone, not 2.
             source->setPath(kOnline);
             s.startMonitoring();
         },
         true,
         {1, 0, 1}},
        {"a second start is no second start", [](auto& s) { s.startMonitoring(); }, true, {1, 0, 1}},
        {"going offline is reported", [&](auto&) { source->setPath(kOffline); }, false, {1, 0, 2}},
        {"coming back is reported", [&](auto&) { source->setPath(kOnline); }, true, {1, 0, 3}},
        {"stop: idle again, not connected", [](auto& s) { s.stopMonitoring(); }, false, {1, 1, 3}},
        {"a path change after stop is not heard", [&](auto&) { source->setPath(kOffline); }, false, {1, 1, 3}},
        {"a second stop does nothing", [](auto& s) { s.stopMonitoring(); }, false, {1, 1, 3}},
        {"start again watches afresh from the path now", [](auto& s) { s.startMonitoring(); }, false, {2, 1, 4}},
        {"and hears changes again", [&](auto&) { source->setPath(kOnline); }, true, {2, 1, 5}},
    };
    NetworkMonitorService service;
    calls.watch(service);
    for (const auto& step : steps) {
        step.act(service);
        // Read before waiting for the report: the new state has to be visible as soon as `act`
        // returns, even if the handler has yet to run.
        EXPECT_EQ(service.isConnected(), step.connected) << step.name;
        const auto counts = calls.once(step.counts.statusChanges);
        EXPECT_EQ(counts.starts, step.counts.starts) << step.name;
        EXPECT_EQ(counts.stops, step.counts.stops) << step.name;
        EXPECT_EQ(counts.statusChanges, step.counts.statusChanges) << step.name;
    }
    calls.expectEachOnItsThread();
}

TEST_F(NetworkMonitorServiceTest, ReleaseStopsAMonitoringServiceAndLetsItsHandlersGo) {
    struct Case {
        const char* name;
        std::function<void(NetworkMonitorService&, HandlerCalls&)> before;
        Counts counts;
    };
    const auto startAndHearThePath = [](NetworkMonitorService& service, HandlerCalls& calls) {
        service.startMonitoring();
        // Waiting for the first report fixes the count at 1 before the release; otherwise the two
        // would race.
        calls.once(1);
    };
    const std::vector<Case> cases{
        {"idle: nothing is called", [](auto&, auto&) {}, {0, 0, 0}},
        {"monitoring: the stop handler is called once", startAndHearThePath, {1, 1, 1}},
        {"already stopped: not again",
         [&](auto& s, auto& calls) {
             startAndHearThePath(s, calls);
             s.stopMonitoring();
         },
         {1, 1, 1}},
    };
    for (const auto& c : cases) {
        // Declared before `service`, so it is destroyed after it; the handlers point into this
        // object.
        HandlerCalls caseCalls;
        auto captured = std::make_shared<int>(0);
        const std::weak_ptr<int> handlerCaptures = captured;
        auto service = std::make_unique<NetworkMonitorService>();
        // Moving gives up the test's own reference. A copy left here would keep `handlerCaptures`
        // from ever expiring.
        caseCalls.watch(*service, std::move(captured));
        c.before(*service, caseCalls);
        service.reset();
        // Flips whatever path the previous case left, so it is a real change each time: offline,
        // online, offline over the three cases. A released service that still listened would raise
        // the status count.
        source->setPath(source->currentPath() == kOnline ? kOffline : kOnline);
        // Once the handler itself is gone no report can call it any more.
        for (auto waited = 0ms; !handlerCaptures.expired() && waited < 10s; waited += 1ms) {
            std::this_thread::sleep_for(1ms);
        }
        EXPECT_TRUE(handlerCaptures.expired()) << c.name;
        const auto counts = caseCalls.once(0);
        EXPECT_EQ(counts.starts, c.counts.starts) << c.name;
        EXPECT_EQ(counts.stops, c.counts.stops) << c.name;
        EXPECT_EQ(counts.statusChanges, c.counts.statusChanges) << c.name;
        caseCalls.expectEachOnItsThread();
    }
}

TEST_F(NetworkMonitorServiceTest, StatusHandlerReplacedWhileReportsRunGetsEveryLaterReportOnce) {
    NetworkMonitorService service;
    HandlerCalls first;
    HandlerCalls second;
    service.setNetStatusChangeHandler(first.statusHandler());
    service.startMonitoring();
    // The start's report must reach `first` before the handlers begin to change.
    ASSERT_EQ(first.once(1).statusChanges, 1);

    constexpr int kChanges = 100;
    for (int change = 0; change < kChanges; ++change) {
        // The path starts online, so even steps go offline and odd ones online, and all 100 are
        // real changes. The handler is swapped right after, while the report may still be on its
        // way. Step 99 ends online with `first` installed.
        source->setPath(change % 2 == 0 ? kOffline : kOnline);
        service.setNetStatusChangeHandler((change % 2 == 0 ? second : first).statusHandler());
    }
    service.setNetStatusChangeHandler(second.statusHandler());
    source->setPath(kOffline);  // after the last replacement: heard by `second`
    // One for the start, 100 from the loop and one for the last change: 102.
    const int reports = 1 + kChanges + 1;
    // The sum is polled because the two objects have separate condition variables.
    for (auto waited = 0ms; first.once(0).statusChanges + second.once(0).statusChanges < reports && waited < 10s;
         waited += 1ms) {
        std::this_thread::sleep_for(1ms);
    }
    service.stopMonitoring();
    // A report lost in a swap leaves the sum below 102, and one delivered to both handlers lifts
    // it above.
    EXPECT_EQ(first.once(0).statusChanges + second.once(0).statusChanges, reports);
    // Which handler hears a loop change depends on timing, so only the final report is certain to
    // be `second`'s.
    EXPECT_GE(second.once(0).statusChanges, 1);
    first.expectEachOnItsThread();
    second.expectEachOnItsThread();
}

}  // namespace
}  // namespace ravensel
