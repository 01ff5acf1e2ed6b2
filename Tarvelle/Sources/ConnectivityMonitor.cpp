/*
 * Finds out whether the instance answers through a chain of asynchronous GIO steps on the main
 * thread: a check asks whether the host can be reached, then opens a connection, and its outcome
 * is stored, announced and, when negative, followed by a timed retry. Signals, failed requests,
 * timers and callers all lead to one entry, which runs one check at a time and remembers that
 * another was asked for. The GIO state belongs to the main thread; a mutex guards the status other
 * threads read. Callbacks hold the monitor weakly and carry their check's number, so late ones are
 * dropped.
 */
#include "Tarvelle/Sources/ConnectivityMonitor.h"

#include "Outside/QuorvaneSDK/QVSDKReachability.h"
#include "Platform/Dispatch/DispatchQueue.h"
#include "Platform/Dispatch/MainQueue.h"
#include "Platform/Net/ConnectionFailures.h"
#include "Tarvelle/Sources/AppLogger.h"

#include <gio/gio.h>

#include <algorithm>
#include <map>
#include <mutex>
#include <stdexcept>
#include <vector>

namespace tarvelle {

namespace {

using outside::quorvanesdk::QVSDKNetworkStatus;
using outside::quorvanesdk::QVSDKReachability;

constexpr const char* kLogType = "Tarvelle/ConnectivityMonitor";

// Throws before any state is touched, so a start or stop on the wrong thread changes nothing.
void requireMainThread(const char* operation) {
    if (!platform::dispatch::MainQueue::isMainThread()) {
        throw std::logic_error(std::string("ConnectivityMonitor::") + operation + " off the main thread");
    }
}

// What a GIO callback is handed: the monitor, held weakly, and the check it belongs to.
struct Pending {
    std::weak_ptr<ConnectivityMonitor> monitor;
    std::uint64_t generation;
};

std::uint16_t defaultPort(const platform::foundation::URL& url) { return url.scheme() == "http" ? 80 : 443; }

}  // namespace

// The GIO side; main thread only.
struct ConnectivityMonitor::Gio {
    bool started = false;
    GNetworkMonitor* monitor = nullptr;
    gulong changedHandler = 0;
    GSocketClient* client = nullptr;
    GCancellable* cancellable = nullptr;
    GSocketConnectable* target = nullptr;  // the instance of the check under way
    guint retrySource = 0;
    // The delay for the next timer to be armed, not for one already pending.
    std::chrono::milliseconds nextRetry{0};
    bool checking = false;
    // A flag rather than a count: three requests during one check lead to a single further check.
    bool checkAgain = false;
    std::uint64_t generation = 0;
    std::uint64_t failureObserver = 0;
    std::optional<platform::foundation::URL> instance;  // of the last check

    void dropTarget() {
        if (target) g_object_unref(target);
        target = nullptr;
    }
};

struct ConnectivityMonitor::Status {
    mutable std::mutex mutex;
    bool reachable = false;
    std::uint64_t nextToken = 1;
    std::map<std::uint64_t, std::function<void()>> observers;
};

std::shared_ptr<ConnectivityMonitor> ConnectivityMonitor::make(InstanceURL instanceURL, Options options) {
    // The monitor must be owned by a shared_ptr, because start() uses shared_from_this() and
    // weak_from_this().
    return std::make_shared<ConnectivityMonitor>(Token{}, std::move(instanceURL), options);
}

ConnectivityMonitor::ConnectivityMonitor(Token, InstanceURL instanceURL, Options options)
    : instanceURL_(std::move(instanceURL)), options_(options), gio_(std::make_unique<Gio>()),
      status_(std::make_shared<Status>()) {}

// Goes past stop(), whose thread check could throw out of the destructor.
ConnectivityMonitor::~ConnectivityMonitor() { tearDown(); }

void ConnectivityMonitor::start() {
    requireMainThread("start");
    auto& gio = *gio_;
    if (gio.started) return;
    gio.started = true;
    // GIO lends its default monitor without giving up a reference, so one is taken here for
    // tearDown() to release.
    gio.monitor = G_NETWORK_MONITOR(g_object_ref(g_network_monitor_get_default()));
    gio.client = g_socket_client_new();
    g_socket_client_set_timeout(gio.client, static_cast<guint>(options_.connectTimeout.count()));
    gio.cancellable = g_cancellable_new();
    gio.nextRetry = options_.firstRetry;
    // The handler owns a heap-allocated weak pointer, which the destroy notify frees once the
    // handler is disconnected. A strong pointer there would keep the monitor alive for as long as
    // it listens.
    gio.changedHandler = g_signal_connect_data(
        gio.monitor, "network-changed",
        G_CALLBACK(+[](GNetworkMonitor*, gboolean, gpointer data) {
            if (const auto self = static_cast<std::weak_ptr<ConnectivityMonitor>*>(data)->lock()) self->runCheck();
        }),
        new std::weak_ptr<ConnectivityMonitor>(weak_from_this()),
        +[](gpointer data, GClosure*) { delete static_cast<std::weak_ptr<ConnectivityMonitor>*>(data); },
        GConnectFlags(0));
    gio.failureObserver = platform::net::addConnectionFailureObserver(
        [weak = weak_from_this()](const platform::foundation::URL& url) {
            // Moves to the main queue because connectionFailed() reads the GIO state, which has no
            // lock.
            platform::dispatch::DispatchQueue::main()->async([weak, url] {
                if (const auto self = weak.lock()) self->connectionFailed(url);
            });
        });
    platform::net::setPathSource(shared_from_this());
    // Gives a provisional answer while the first check is under way. The status begins as false,
    // so a machine without a network announces no change here.
    setReachable(g_network_monitor_get_network_available(gio.monitor));
    runCheck();
}

void ConnectivityMonitor::stop() {
    requireMainThread("stop");
    tearDown();
}

void ConnectivityMonitor::tearDown() {
    auto& gio = *gio_;
    if (!gio.started) return;
    // Cleared first, so that queued checks, failures and results arriving later turn back at their
    // own test of this flag. The generation is not reset, so a result from before a stop cannot
    // match a check made after a new start.
    gio.started = false;
    platform::net::removeConnectionFailureObserver(gio.failureObserver);
    g_signal_handler_disconnect(gio.monitor, gio.changedHandler);
    // Callbacks of the checks under way see the cancellation and end there.
    g_cancellable_cancel(gio.cancellable);
    if (gio.retrySource) g_source_remove(gio.retrySource);
    gio.retrySource = 0;
    gio.dropTarget();
    g_object_unref(gio.cancellable);
    g_object_unref(gio.client);
    g_object_unref(gio.monitor);
    gio.cancellable = nullptr;
    gio.client = nullptr;
    gio.monitor = nullptr;
    gio.checking = false;
    gio.checkAgain = false;
    if (platform::net::currentPathSource().get() == this) platform::net::resetPathSource();
}

void ConnectivityMonitor::check() {
    platform::dispatch::DispatchQueue::main()->async([weak = weak_from_this()] {
        if (const auto self = weak.lock()) self->runCheck();
    });
}

bool ConnectivityMonitor::isReachable() const {
    std::lock_guard lock(status_->mutex);
    return status_->reachable;
}

platform::net::NetworkPath ConnectivityMonitor::currentPath() const {
    return {isReachable() ? platform::net::PathStatus::satisfied : platform::net::PathStatus::unsatisfied};
}

std::uint64_t ConnectivityMonitor::addObserver(std::function<void()> changed) {
    std::lock_guard lock(status_->mutex);
    status_->observers.emplace(status_->nextToken, std::move(changed));
    // Returns the token just stored, then advances: the first is 1, and a removed token is not
    // given out again.
    return status_->nextToken++;
}

void ConnectivityMonitor::removeObserver(std::uint64_t token) {
    std::lock_guard lock(status_->mutex);
    // An observer removed while a change is being announced may still get that call, since
    // setReachable() calls copies.
    status_->observers.erase(token);
}

void ConnectivityMonitor::runCheck() {
    auto& gio = *gio_;
    if (!gio.started) return;
    if (gio.checking) {
        gio.checkAgain = true;
        return;
    }
    gio.checking = true;
    const auto generation = ++gio.generation;
    gio.instance = instanceURL_ ? instanceURL_() : std::nullopt;
    // With no instance, or a URL without a host, there is nothing to connect to; the machine's
    // network decides and the check ends within this call.
    if (!gio.instance || !gio.instance->host()) {
        finishCheck(g_network_monitor_get_network_available(gio.monitor));
        return;
    }
    gio.target = g_network_address_parse_uri(gio.instance->absoluteString().c_str(), defaultPort(*gio.instance), nullptr);
    // An address GIO cannot parse counts as unreachable. The retry this arms asks for the instance
    // URL again, so a corrected one is picked up.
    if (!gio.target) {
        finishCheck(false);
        return;
    }
    g_network_monitor_can_reach_async(
        gio.monitor, gio.target, gio.cancellable,
        +[](GObject* source, GAsyncResult* result, gpointer data) {
            // Takes ownership before anything else, so each return below frees the data.
            const std::unique_ptr<Pending> pending(static_cast<Pending*>(data));
            GError* error = nullptr;
            const bool reachable = g_network_monitor_can_reach_finish(G_NETWORK_MONITOR(source), result, &error);
            const bool cancelled = error && g_error_matches(error, G_IO_ERROR, G_IO_ERROR_CANCELLED);
            if (error) g_error_free(error);
            if (cancelled) return;
            if (const auto self = pending->monitor.lock()) self->onCanReach(reachable, pending->generation);
        },
        new Pending{weak_from_this(), generation});
}

void ConnectivityMonitor::onCanReach(bool reachable, std::uint64_t generation) {
    auto& gio = *gio_;
    // After a stop the client and target are null, so this test must come before they are used.
    if (!gio.started || generation != gio.generation) return;
    if (!reachable) {
        finishCheck(false);
        return;
    }
    // A host that can be reached may still have no server listening: only a connection tells.
    g_socket_client_connect_async(
        gio.client, gio.target, gio.cancellable,
        +[](GObject* source, GAsyncResult* result, gpointer data) {
            const std::unique_ptr<Pending> pending(static_cast<Pending*>(data));
            GError* error = nullptr;
            GSocketConnection* connection = g_socket_client_connect_finish(G_SOCKET_CLIENT(source), result, &error);
            const bool cancelled = error && g_error_matches(error, G_IO_ERROR, G_IO_ERROR_CANCELLED);
            if (error) g_error_free(error);
            if (connection) {
                // That the connection opened is the whole answer; it is closed without sending a
                // request.
                g_io_stream_close(G_IO_STREAM(connection), nullptr, nullptr);
                g_object_unref(connection);
            }
            if (cancelled) return;
            // The pointer is only compared with null here, as its object has already been
            // released.
            if (const auto self = pending->monitor.lock()) self->onConnected(connection != nullptr, pending->generation);
        },
        new Pending{weak_from_this(), generation});
}

void ConnectivityMonitor::onConnected(bool connected, std::uint64_t generation) {
    if (!gio_->started || generation != gio_->generation) return;
    finishCheck(connected);
}

void ConnectivityMonitor::finishCheck(bool reachable) {
    auto& gio = *gio_;
    // Must be cleared before the runCheck() below, which would otherwise only set checkAgain and
    // return.
    gio.checking = false;
    gio.dropTarget();
    setReachable(reachable);
    // The follow-up check starts at once and its own end decides about the retry, so this outcome
    // neither arms nor cancels one.
    if (gio.checkAgain) {
        gio.checkAgain = false;
        runCheck();
        return;
    }
    if (reachable) {
        // A check started by a signal or request can succeed while a retry is still waiting; that
        // timer is now needless, and the next outage starts again from the shortest delay.
        if (gio.retrySource) g_source_remove(gio.retrySource);
        gio.retrySource = 0;
        gio.nextRetry = options_.firstRetry;
    } else {
        armRetry();
    }
}

void ConnectivityMonitor::setReachable(bool reachable) {
    const bool metered = gio_->monitor && g_network_monitor_get_network_metered(gio_->monitor);
    // Set before the test for an unchanged status, because moving from an unmetered to a metered
    // network changes the SDK's value while reachable stays true.
    QVSDKReachability::setCurrentStatus(!reachable ? QVSDKNetworkStatus::notReachable
                                        : metered  ? QVSDKNetworkStatus::reachableViaWWAN
                                                   : QVSDKNetworkStatus::reachableViaWiFi);
    std::vector<std::function<void()>> observers;
    {
        std::lock_guard lock(status_->mutex);
        if (status_->reachable == reachable) return;
        status_->reachable = reachable;
        // Copied so that they run after the lock is released: an observer that calls isReachable()
        // or removeObserver() would otherwise deadlock on the mutex.
        for (const auto& [token, observer] : status_->observers) observers.push_back(observer);
    }
    AppLogger::log(reachable ? "The instance can be reached." : "The instance cannot be reached.", LogType::info,
                   kLogType);
    for (const auto& observer : observers) observer();
}

void ConnectivityMonitor::armRetry() {
    auto& gio = *gio_;
    // A pending retry stands as it is, so further failed checks neither postpone it nor double the
    // interval.
    if (gio.retrySource) return;
    gio.retrySource = g_timeout_add_full(
        G_PRIORITY_DEFAULT, static_cast<guint>(gio.nextRetry.count()),
        +[](gpointer data) -> gboolean {
            if (const auto self = static_cast<std::weak_ptr<ConnectivityMonitor>*>(data)->lock()) {
                // Cleared before the check because this source is ending; with the old id left in
                // place armRetry() would take a retry to be pending and arm no other.
                self->gio_->retrySource = 0;
                self->runCheck();
            }
            return G_SOURCE_REMOVE;
        },
        new std::weak_ptr<ConnectivityMonitor>(weak_from_this()),
        +[](gpointer data) { delete static_cast<std::weak_ptr<ConnectivityMonitor>*>(data); });
    // With the default options the delays run 1000, 2000, 4000, 8000, 16000 and then 30000 ms, as
    // 32000 is cut to the longest.
    gio.nextRetry = std::min(gio.nextRetry * 2, options_.longestRetry);
}

void ConnectivityMonitor::connectionFailed(const platform::foundation::URL& url) {
    const auto& gio = *gio_;
    if (!gio.started) return;
    // Asked anew, since the user may have changed since the last check; failures of requests to
    // other origins say nothing about the instance.
    const auto instance = instanceURL_ ? instanceURL_() : std::nullopt;
    if (instance && instance->isSameOrigin(url)) runCheck();
}

}  // namespace tarvelle
