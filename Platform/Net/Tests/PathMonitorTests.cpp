/*
 * Drives a PathMonitor with a hand-operated path source, checks the route-table parser on literal
 * tables, and puts the machine's real source through observers that come and go. In the monitor
 * tests a path set on the ManualPathSource passes through the monitor to a serial queue, where the
 * handler stores it in a Reports object. The test thread reads that object through settled(),
 * which first waits for the queue, so the tests need no sleeps. The parser test uses neither queue
 * nor monitor: it passes text and a set of interface names and compares the status.
 */
#include "Platform/Dispatch/DispatchQueue.h"
#include "Platform/Net/ManualPathSource.h"
#include "Platform/Net/PathMonitor.h"
#include "Platform/Net/SystemPathSource.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <future>
#include <mutex>
#include <vector>

namespace platform::net {
namespace {

using dispatch::DispatchQueue;
using namespace std::chrono_literals;

constexpr NetworkPath kOnline{PathStatus::satisfied};
constexpr NetworkPath kOffline{PathStatus::unsatisfied};

// The reports a monitor made, each checked to run on the "Monitor" queue.
class Reports {
public:
    explicit Reports(std::shared_ptr<DispatchQueue> queue) : queue_(std::move(queue)) {}

    // The handler captures this object by plain pointer, so the Reports must stay alive until no
    // report can run any more. It runs on the queue while the test thread reads the results, hence
    // the lock.
    PathMonitor::UpdateHandler handler() {
        return [this](NetworkPath path) {
            std::lock_guard lock(mutex_);
            paths_.push_back(path);
            if (!queue_->isCurrent()) offQueue_ = true;
        };
    }

    // The reports so far, once everything posted to the queue before this call has run.
    std::vector<NetworkPath> settled() {
        std::promise<void> reached;
        // On a serial queue this marker runs after the blocks posted earlier, so once it is
        // reached their reports are in paths_. Work posted later is not waited for.
        queue_->async([&reached] { reached.set_value(); });
        EXPECT_EQ(reached.get_future().wait_for(10s), std::future_status::ready);
        std::lock_guard lock(mutex_);
        EXPECT_FALSE(offQueue_) << "a report ran outside the monitor's queue";
        return paths_;
    }

private:
    std::shared_ptr<DispatchQueue> queue_;
    std::mutex mutex_;
    std::vector<NetworkPath> paths_;
    // Nothing clears this flag, so one report off the queue also fails the later calls of
    // settled().
    bool offQueue_ = false;
};

struct Step {
    enum class Action { start, setPath, cancel } action;
    // Read for setPath only; start and cancel leave it at its default.
    NetworkPath path{};
};

struct MonitorCase {
    const char* name;
    NetworkPath initial;
    std::vector<Step> steps;
    std::vector<NetworkPath> reports;
    // Compared only when reports is not empty; a case without reports is checked against kOffline
    // instead.
    NetworkPath current;
};

TEST(PathMonitorTest, ReportsTheStartingPathAndEachChangeUntilCancelled) {
    using A = Step::Action;
    const std::vector<MonitorCase> cases{
        {"not started: no report, nothing known", kOnline, {{A::setPath, kOffline}}, {}, kOffline},
        {"start reports the path at once", kOffline, {{A::start}}, {kOffline}, kOffline},
        {"each change is reported",
         kOnline,
         {{A::start}, {A::setPath, kOffline}, {A::setPath, kOnline}},
         {kOnline, kOffline, kOnline},
         kOnline},
        {"a notice without a change is not", kOnline, {{A::start}, {A::setPath, kOnline}}, {kOnline}, kOnline},
        {"a second start does nothing", kOnline, {{A::start}, {A::start}}, {kOnline}, kOnline},
        {"cancel ends reports and keeps the last path",
         kOnline,
         {{A::start}, {A::cancel}, {A::setPath, kOffline}},
         {kOnline},
         kOnline},
        {"no start after cancel", kOnline, {{A::cancel}, {A::start}, {A::setPath, kOffline}}, {}, kOffline},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto source = std::make_shared<ManualPathSource>(c.initial);
        setPathSource(source);  // the monitor below reads the current source
        // The monitor takes its source when it is constructed, so the process-wide source can be
        // put back at once while the steps still act on this case's own source.
        PathMonitor monitor;
        resetPathSource();
        auto queue = DispatchQueue::makeSerial("Monitor");
        Reports reports(queue);
        monitor.setPathUpdateHandler(reports.handler());
        for (const auto& step : c.steps) {
            switch (step.action) {
                case A::start: monitor.start(queue); break;
                case A::setPath: source->setPath(step.path); break;
                case A::cancel: monitor.cancel(); break;
            }
            // Waiting after each step keeps the steps apart: with start, offline, online, the work
            // posted for one is done before the next changes the source, which gives three reports
            // in that order.
            reports.settled();
        }
        EXPECT_EQ(reports.settled(), c.reports);
        // Before the first start the monitor knows nothing; the case's path applies once it ran.
        const bool started = !c.reports.empty();
        EXPECT_EQ(monitor.currentPath(), started ? c.current : kOffline);
    }
}

TEST(PathMonitorTest, DestroyedMonitorStopsObservingItsSource) {
    auto source = std::make_shared<ManualPathSource>(kOnline);
    auto queue = DispatchQueue::makeSerial("Monitor");
    Reports reports(queue);
    {
        PathMonitor monitor(source);
        monitor.setPathUpdateHandler(reports.handler());
        monitor.start(queue);
        reports.settled();
    }
    source->setPath(kOffline);
    // The one report expected is the one from start(); the change came after the monitor was gone.
    EXPECT_EQ(reports.settled(), std::vector<NetworkPath>{kOnline});
}

TEST(PathMonitorTest, HandlerMayCancelItsMonitor) {
    auto source = std::make_shared<ManualPathSource>(kOnline);
    auto queue = DispatchQueue::makeSerial("Monitor");
    PathMonitor monitor(source);
    int calls = 0;
    monitor.setPathUpdateHandler([&](NetworkPath) {
        // The counter needs no lock: the queue writes it, and the test reads it after settled()
        // has waited for that queue.
        ++calls;
        monitor.cancel();
    });
    monitor.start(queue);
    source->setPath(kOffline);
    // This Reports is never given to the monitor; it serves only to wait for the queue. Whether
    // the first report runs before or after setPath, the cancel inside it must leave the count at
    // 1.
    Reports(queue).settled();
    EXPECT_EQ(calls, 1);
}

struct RouteCase {
    const char* name;
    const char* ipv4;
    const char* ipv6;
    std::set<std::string> usable;
    PathStatus status;
};

// Route tables as the kernel writes them (only the columns read matter).
constexpr const char* kHeading =
    "Iface\tDestination\tGateway \tFlags\tRefCnt\tUse\tMetric\tMask\t\tMTU\tWindow\tIRTT\n";
// Flags 0003 combines up (0001) and gateway (0002). The second row is a subnet route: its
// destination and mask are not zero, so it is no default route.
constexpr const char* kIPv4Default =
    "Iface\tDestination\tGateway \tFlags\tRefCnt\tUse\tMetric\tMask\t\tMTU\tWindow\tIRTT\n"
    "eth0\t00000000\t010200C0\t0003\t0\t0\t0\t00000000\t0\t0\t0\n"
    "eth0\t000200C0\t00000000\t0001\t0\t0\t0\t00FFFFFF\t0\t0\t0\n";
constexpr const char* kIPv4SubnetOnly =
    "Iface\tDestination\tGateway \tFlags\tRefCnt\tUse\tMetric\tMask\t\tMTU\tWindow\tIRTT\n"
    "eth0\t000200C0\t00000000\t0001\t0\t0\t0\t00FFFFFF\t0\t0\t0\n";
// The destination is the default one, but flags 0002 lack the up bit 0001, so the route must not
// count.
constexpr const char* kIPv4DefaultDown =
    "Iface\tDestination\tGateway \tFlags\tRefCnt\tUse\tMetric\tMask\t\tMTU\tWindow\tIRTT\n"
    "eth0\t00000000\t010200C0\t0002\t0\t0\t0\t00000000\t0\t0\t0\n";
// Unlike the IPv4 table, this one has no heading line. The flags are the ninth column, here
// 00000003 (up and gateway), and the interface name comes last.
constexpr const char* kIPv6Default =
    "00000000000000000000000000000000 00 00000000000000000000000000000000 00 fd000000000000000000000000000001 00000400 "
    "00000003 00000000 00000003 wlan0\n";
// Flags 00200200 contain the reject bit 0200 and lack the up bit, so this default route must not
// count even though its interface is usable.
constexpr const char* kIPv6Reject =
    "00000000000000000000000000000000 00 00000000000000000000000000000000 00 00000000000000000000000000000000 ffffffff "
    "00000001 00000000 00200200 wlan0\n";

TEST(SystemPathTest, SatisfiedOnlyByAUsableDefaultRoute) {
    const std::vector<RouteCase> cases{
        {"IPv4 default on a usable interface", kIPv4Default, "", {"eth0"}, PathStatus::satisfied},
        {"IPv4 default on an interface that is down", kIPv4Default, "", {"wlan0"}, PathStatus::unsatisfied},
        {"only a subnet route", kIPv4SubnetOnly, "", {"eth0"}, PathStatus::unsatisfied},
        {"default route not up", kIPv4DefaultDown, "", {"eth0"}, PathStatus::unsatisfied},
        {"IPv6 default only", kHeading, kIPv6Default, {"wlan0"}, PathStatus::satisfied},
        {"IPv6 reject route", kHeading, kIPv6Reject, {"wlan0"}, PathStatus::unsatisfied},
        {"no interface usable", kIPv4Default, kIPv6Default, {}, PathStatus::unsatisfied},
        {"unreadable tables", "garbage", "00 zz\n\n", {"eth0"}, PathStatus::unsatisfied},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(pathFromRoutes(c.ipv4, c.ipv6, c.usable).status, c.status) << c.name;
    }
}

// The watcher thread starts with the first observer and ends with the last; ending must not hang.
TEST(SystemPathTest, ObserversComeAndGoWithoutHanging) {
    auto source = PathSource::system();
    for (int round = 0; round < 3; ++round) {
        const auto first = source->addObserver([] {});
        const auto second = source->addObserver([] {});
        // One observer is still registered here, so the watcher must keep running; the next
        // removal ends it. The following round then shows that it can be started again.
        source->removeObserver(first);
        source->removeObserver(second);
    }
    PathMonitor monitor(source);
    auto queue = DispatchQueue::makeSerial("Monitor");
    Reports reports(queue);
    monitor.setPathUpdateHandler(reports.handler());
    monitor.start(queue);
    // Only the number of reports is checked, because the path itself depends on the machine that
    // runs the test.
    EXPECT_EQ(reports.settled().size(), 1u);
    monitor.cancel();
}

}  // namespace
}  // namespace platform::net
