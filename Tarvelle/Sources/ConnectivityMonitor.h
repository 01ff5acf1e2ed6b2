// The host's connectivity monitor: whether the signed-in user's instance can be reached now, over GIO's
// network monitor. Once started it is the process's path source (Platform/Net's PathSource), so every path
// monitor made from then on, and with them every NetworkMonitorService of the screens, follows it; and it sets
// the SDK's reachability status (QVSDKReachability: wifi when reachable, cellular when the network is
// metered, not reachable otherwise).
//
// What reachable means: without an instance URL, that the machine has a network (GNetworkMonitor's
// "network-available"); with one, that GIO can reach the instance's host and port
// (g_network_monitor_can_reach_async, which knows the machine's networks and routes) and a connection to it
// opens (a stopped server reads as unreachable although its host can be reached).
// When it checks: at start; on each "network-changed"; after a request to the instance got no connection
// (Platform/Net's ConnectionFailures); when asked (check(), for example after the user changed); and, while
// unreachable, again after a retry interval that doubles from `firstRetry` to `longestRetry` (so the
// instance's return is seen). Checks do not overlap: one asked while another runs follows it. Until the
// first check ends the status is the machine's network.
//
// Thread safety: start() and stop() on the main thread, where the GLib default main context runs (GIO's
// calls and signals arrive there); check(), isReachable() and the PathSource members from any thread.
// Observers are called on the main thread, outside the monitor's lock.
#pragma once

#include "Platform/Foundation/URL.h"
#include "Platform/Net/PathSource.h"
#include "Tarvelle/Export.h"

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

namespace tarvelle {

class TARVELLE_EXPORT ConnectivityMonitor final : public platform::net::PathSource,
                                                   public std::enable_shared_from_this<ConnectivityMonitor> {
public:
    using InstanceURL = std::function<std::optional<platform::foundation::URL>()>;

    struct Options {
        std::chrono::milliseconds firstRetry{1000};
        std::chrono::milliseconds longestRetry{30000};
        // How long a connection to the instance may take to open.
        std::chrono::seconds connectTimeout{5};
    };

    // A stopped monitor; `instanceURL` answers the instance to reach at each check (nothing before a
    // sign-in), on the main thread.
    static std::shared_ptr<ConnectivityMonitor> make(InstanceURL instanceURL, Options options);
    static std::shared_ptr<ConnectivityMonitor> make(InstanceURL instanceURL) { return make(std::move(instanceURL), {}); }

    // Stops as stop() does, from any thread.
    ~ConnectivityMonitor() override;
    ConnectivityMonitor(const ConnectivityMonitor&) = delete;
    ConnectivityMonitor& operator=(const ConnectivityMonitor&) = delete;

    // Follows GIO's default network monitor and the connection failures, becomes the process's path
    // source and checks. Does nothing when started. REQUIRES: the main thread.
    void start();
    // Ends following and pending checks and puts the machine's path source back when it is still this
    // one. Does nothing when stopped. REQUIRES: the main thread.
    void stop();
    // Asks for a check; it runs on the main queue.
    void check();
    // The status as the last check left it.
    bool isReachable() const;

    platform::net::NetworkPath currentPath() const override;
    std::uint64_t addObserver(std::function<void()> changed) override;
    void removeObserver(std::uint64_t token) override;

private:
    struct Token {};

public:
    ConnectivityMonitor(Token, InstanceURL instanceURL, Options options);

private:
    struct Gio;
    struct Status;

    void tearDown();
    void runCheck();
    void onCanReach(bool reachable, std::uint64_t generation);
    void onConnected(bool connected, std::uint64_t generation);
    void finishCheck(bool reachable);
    void setReachable(bool reachable);
    void armRetry();
    void connectionFailed(const platform::foundation::URL& url);

    const InstanceURL instanceURL_;
    const Options options_;
    std::unique_ptr<Gio> gio_;         // main thread only
    std::shared_ptr<Status> status_;   // guarded by its own lock
};

}  // namespace tarvelle
