// Tells a screen whether the device is online and when its connectivity changes.
//
// The service is idle until startMonitoring(): then it watches the network path through a path monitor
// (Platform/Net's PathMonitor, reading the current path source) on a serial queue of its own labelled
// "Monitor", until stopMonitoring() or its destruction. Each start makes a new monitor and a new queue.
// Destroying a monitoring service stops it first, calling the stop handler.
//
// Thread contract:
// - The owner uses the service from one thread at a time: start, stop, isConnected and the handlers'
//   getters and setters. The start and stop handlers run on that thread, before startMonitoring() or
//   stopMonitoring() returns.
// - The status-change handler runs on the "Monitor" queue, never on the owner's thread: once at the start
//   with the path as it is then, and after every change of the path. Replacing it while monitoring is
//   safe; reports that begin afterwards call the new one. After stop returns no report begins, but one
//   already under way may still finish.
#pragma once

#include "Ravensel/Export.h"

#include <functional>
#include <memory>

namespace platform::net {
class PathMonitor;
}

namespace ravensel {

class RAVENSEL_EXPORT NetworkMonitorService {
public:
    using Handler = std::function<void()>;

    // An idle service: no monitor, isConnected() false.
    NetworkMonitorService();
    // Stops monitoring as stopMonitoring() does, then lets the handlers go.
    ~NetworkMonitorService();
    NetworkMonitorService(const NetworkMonitorService&) = delete;
    NetworkMonitorService& operator=(const NetworkMonitorService&) = delete;

    Handler didStartMonitoringHandler() const { return didStartMonitoringHandler_; }
    void setDidStartMonitoringHandler(Handler handler) { didStartMonitoringHandler_ = std::move(handler); }
    Handler didStopMonitoringHandler() const { return didStopMonitoringHandler_; }
    void setDidStopMonitoringHandler(Handler handler) { didStopMonitoringHandler_ = std::move(handler); }
    Handler netStatusChangeHandler() const;
    void setNetStatusChangeHandler(Handler handler);

    // False while idle; while monitoring, whether the monitor's current path is satisfied (a network
    // other than loopback with a default route).
    bool isConnected() const;

    // Starts monitoring on a new "Monitor" queue and calls the start handler. Does nothing while
    // monitoring.
    void startMonitoring();

    // Ends monitoring, drops the monitor and calls the stop handler. Does nothing while idle.
    void stopMonitoring();

private:
    struct StatusReports;

    std::unique_ptr<platform::net::PathMonitor> monitor_;  // present exactly while monitoring
    Handler didStartMonitoringHandler_;
    Handler didStopMonitoringHandler_;
    // Shared with the monitor's reports, which hold it weakly.
    std::shared_ptr<StatusReports> statusReports_;
};

}  // namespace ravensel
