#include "Ravensel/Services/NetworkMonitorService.h"

#include "Platform/Dispatch/DispatchQueue.h"
#include "Platform/Net/PathMonitor.h"

#include <mutex>
#include <utility>

namespace ravensel {

// The status-change handler, read by reports on the "Monitor" queue while the owner may replace it.
struct NetworkMonitorService::StatusReports {
    mutable std::mutex mutex;
    Handler handler;

    Handler current() const {
        std::lock_guard lock(mutex);
        return handler;
    }
};

NetworkMonitorService::NetworkMonitorService() : statusReports_(std::make_shared<StatusReports>()) {}

NetworkMonitorService::~NetworkMonitorService() { stopMonitoring(); }

NetworkMonitorService::Handler NetworkMonitorService::netStatusChangeHandler() const {
    return statusReports_->current();
}

void NetworkMonitorService::setNetStatusChangeHandler(Handler handler) {
    std::lock_guard lock(statusReports_->mutex);
    statusReports_->handler = std::move(handler);
}

bool NetworkMonitorService::isConnected() const {
    return monitor_ && monitor_->currentPath().status == platform::net::PathStatus::satisfied;
}

void NetworkMonitorService::startMonitoring() {
    if (monitor_) return;
    monitor_ = std::make_unique<platform::net::PathMonitor>();
    // The handler is installed before the start so that the report of the starting path is heard.
    monitor_->setPathUpdateHandler([weak = std::weak_ptr<StatusReports>(statusReports_)](platform::net::NetworkPath) {
        const auto reports = weak.lock();
        if (!reports) return;
        if (const auto handler = reports->current()) handler();
    });
    monitor_->start(platform::dispatch::DispatchQueue::makeSerial("Monitor"));
    if (didStartMonitoringHandler_) didStartMonitoringHandler_();
}

void NetworkMonitorService::stopMonitoring() {
    if (!monitor_) return;
    monitor_->cancel();
    monitor_.reset();
    if (didStopMonitoringHandler_) didStopMonitoringHandler_();
}

}  // namespace ravensel
