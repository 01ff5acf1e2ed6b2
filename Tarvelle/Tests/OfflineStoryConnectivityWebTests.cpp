// The host's connectivity monitor over GIO's network monitor, on the GLib main loop: the instance's
// transitions as a table, each row one change of the world (its server stops, is asked and found gone,
// listens again, the machine's network signals a change, the instance's host cannot be resolved) and what
// the monitor, the SDK's reachability and a screen's network monitor made after it started then say.
#include "Outside/QuorvaneSDK/QVSDKReachability.h"
#include "Platform/Foundation/URLRequest.h"
#include "Platform/Net/PathSource.h"
#include "Platform/Net/URLSession.h"
#include "Platform/Web/MainLoop.h"
#include "Ravensel/Services/NetworkMonitorService.h"
#include "Tarvelle/Sources/ConnectivityMonitor.h"

#include <gio/gio.h>
#include <gtest/gtest.h>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace tarvelle {
namespace {

using namespace std::chrono_literals;
using outside::quorvanesdk::QVSDKNetworkStatus;
using outside::quorvanesdk::QVSDKReachability;
using platform::foundation::URL;

// A TCP port on 127.0.0.1 that listens or not, on the same port number throughout.
class Listener {
public:
    Listener() { listen(); }
    ~Listener() { stop(); }
    Listener(const Listener&) = delete;
    Listener& operator=(const Listener&) = delete;

    void listen() {
        if (socket_ >= 0) return;
        socket_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        const int yes = 1;
        ::setsockopt(socket_, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(static_cast<std::uint16_t>(port_));
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (::bind(socket_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || ::listen(socket_, 16) != 0) {
            throw std::runtime_error("the test port cannot listen");
        }
        socklen_t length = sizeof address;
        ::getsockname(socket_, reinterpret_cast<sockaddr*>(&address), &length);
        port_ = ntohs(address.sin_port);
    }
    // Shuts down before it closes: a child the process forks (GIO spawns helpers) holds a copy of the
    // socket until it runs its program, and in that copy a socket only closed would go on listening.
    void stop() {
        if (socket_ < 0) return;
        ::shutdown(socket_, SHUT_RDWR);
        ::close(socket_);
        socket_ = -1;
    }
    int port() const { return port_; }

private:
    int socket_ = -1;
    int port_ = 0;
};

class OfflineStoryConnectivityTest : public ::testing::Test {
protected:
    OfflineStoryConnectivityTest() {
        instance = URL::fromString("https://127.0.0.1:" + std::to_string(listener.port()) + "/");
        monitor = ConnectivityMonitor::make([this] { return instance; }, {100ms, 400ms, 2s});
        changes = std::make_shared<std::atomic<int>>(0);
        observer = monitor->addObserver([changes = changes] { ++*changes; });
    }
    ~OfflineStoryConnectivityTest() override {
        monitor->removeObserver(observer);
        monitor->stop();
        platform::net::resetPathSource();
    }

    // Runs the main loop until `done` holds or `limit` passes; answers `done`'s last answer. In short
    // slices: what other threads change wakes no loop.
    bool runUntil(const std::function<bool()>& done, std::chrono::milliseconds limit = 10s) {
        const auto deadline = std::chrono::steady_clock::now() + limit;
        while (!loop.runUntil(done, 20ms)) {
            if (std::chrono::steady_clock::now() > deadline) return false;
        }
        return true;
    }
    void runFor(std::chrono::milliseconds span) {
        const auto until = std::chrono::steady_clock::now() + span;
        runUntil([&] { return std::chrono::steady_clock::now() >= until; }, span + 1s);
    }

    // A request to the instance, which gets no connection while nothing listens.
    void askTheInstance() {
        auto finished = std::make_shared<std::atomic<bool>>(false);
        session->dataTask(platform::foundation::URLRequest(*instance),
                          [finished](auto) { *finished = true; });
        runUntil([&] { return finished->load(); });
    }

    static QVSDKNetworkStatus sdkStatus() {
        return QVSDKReachability::reachabilityForInternetConnection()->currentReachabilityStatus();
    }

    platform::web::MainLoop loop;
    Listener listener;
    std::optional<URL> instance;
    std::shared_ptr<ConnectivityMonitor> monitor;
    std::shared_ptr<std::atomic<int>> changes;
    std::uint64_t observer = 0;
    std::shared_ptr<platform::net::URLSession> session = platform::net::URLSession::make();
};

TEST_F(OfflineStoryConnectivityTest, FollowsTheInstanceThroughEachTransition) {
    struct Transition {
        const char* what;
        std::function<void()> change;
        bool reachable;
    };
    const std::vector<Transition> transitions{
        {"started while the instance listens", [&] { monitor->start(); }, true},
        {"the server stops and a request to it gets no connection", [&] {
             listener.stop();
             askTheInstance();
         }, false},
        {"the server listens again: a retry sees it", [&] { listener.listen(); }, true},
        {"the server stops while nobody asks: nothing tells", [&] {
             listener.stop();
             runFor(600ms);
         }, true},
        {"the machine's network monitor signals a change", [&] {
             g_signal_emit_by_name(g_network_monitor_get_default(), "network-changed", TRUE);
         }, false},
        {"the server is back", [&] { listener.listen(); }, true},
        {"a request to another host gets no connection: the instance is not checked", [&] {
             listener.stop();
             auto finished = std::make_shared<std::atomic<bool>>(false);
             session->dataTask(platform::foundation::URLRequest(URL::fromString("https://127.0.0.2:1/").value()),
                               [finished](auto) { *finished = true; });
             runUntil([&] { return finished->load(); });
             runFor(300ms);
             listener.listen();
         }, true},
        {"the user's instance is a host that cannot be resolved", [&] {
             instance = URL::fromString("https://instance.invalid/");
             monitor->check();
         }, false},
        {"signed out: the machine's network alone", [&] {
             instance.reset();
             monitor->check();
         }, static_cast<bool>(g_network_monitor_get_network_available(g_network_monitor_get_default()))},
    };
    bool previous = monitor->isReachable();
    int seen = changes->load();
    for (const auto& transition : transitions) {
        SCOPED_TRACE(transition.what);
        transition.change();
        EXPECT_TRUE(runUntil([&] { return monitor->isReachable() == transition.reachable; }));
        runFor(150ms);  // a report still under way would show here
        EXPECT_EQ(monitor->isReachable(), transition.reachable);
        EXPECT_EQ(monitor->currentPath().status, transition.reachable ? platform::net::PathStatus::satisfied
                                                                      : platform::net::PathStatus::unsatisfied);
        EXPECT_EQ(sdkStatus() != QVSDKNetworkStatus::notReachable, transition.reachable);
        // Observers hear a change of status once, and nothing when it stays.
        EXPECT_EQ(changes->load() - seen, previous != transition.reachable ? 1 : 0);
        previous = transition.reachable;
        seen = changes->load();
    }
}

// A screen's network monitor made after the start reads the host's monitor, and is told when it changes.
TEST_F(OfflineStoryConnectivityTest, AScreensNetworkMonitorFollowsTheHostsMonitor) {
    monitor->start();
    ASSERT_TRUE(runUntil([&] { return monitor->isReachable(); }));
    ravensel::NetworkMonitorService screen;
    auto reports = std::make_shared<std::atomic<int>>(0);
    screen.setNetStatusChangeHandler([reports] { ++*reports; });
    screen.startMonitoring();
    ASSERT_TRUE(runUntil([&] { return reports->load() >= 1; }));
    EXPECT_TRUE(screen.isConnected());

    listener.stop();
    askTheInstance();
    EXPECT_TRUE(runUntil([&] { return reports->load() >= 2 && !screen.isConnected(); }));
    listener.listen();
    EXPECT_TRUE(runUntil([&] { return reports->load() >= 3 && screen.isConnected(); }));
    screen.stopMonitoring();
}

// Stopping ends the checks under way and the retries, and gives the process back the machine's path.
TEST_F(OfflineStoryConnectivityTest, StopEndsTheRetriesAndPutsTheMachinesPathBack) {
    listener.stop();
    monitor->start();
    ASSERT_TRUE(runUntil([&] { return !monitor->isReachable(); }));
    EXPECT_EQ(platform::net::currentPathSource().get(), monitor.get());
    monitor->stop();
    EXPECT_EQ(platform::net::currentPathSource(), platform::net::PathSource::system());
    const int seen = changes->load();
    listener.listen();
    runFor(600ms);
    EXPECT_FALSE(monitor->isReachable()) << "a stopped monitor checks no more";
    EXPECT_EQ(changes->load(), seen);
    monitor->start();
    EXPECT_TRUE(runUntil([&] { return monitor->isReachable(); })) << "a monitor starts again";
}

}  // namespace
}  // namespace tarvelle
