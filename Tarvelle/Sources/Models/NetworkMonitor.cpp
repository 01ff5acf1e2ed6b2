/*
 * Drives a traffic inspector and reads its recording state back into `enabled` after construction,
 * start and stop, so the flag shows what the inspector reports rather than what was asked of it.
 */
#include "Tarvelle/Sources/Models/NetworkMonitor.h"

namespace tarvelle {

const std::shared_ptr<NetworkMonitor>& NetworkMonitor::shared() {
    static const auto monitor = std::make_shared<NetworkMonitor>(outside::quorvanesdk::QVTrafficInspector::shared());
    return monitor;
}

NetworkMonitor::NetworkMonitor(outside::quorvanesdk::QVTrafficInspector& inspector) : trafficInspector_(inspector) {
    updateStatus();
}

void NetworkMonitor::start() {
    trafficInspector_.start();
    trafficInspector_.setIgnoreRule([](const outside::quorvanesdk::QVTrafficRecord& record) {
        return record.url.find(kIgnoredPathPart) != std::string::npos;
    });
    updateStatus();
}

void NetworkMonitor::stop() {
    trafficInspector_.stop();
    updateStatus();
}

void NetworkMonitor::clear() { trafficInspector_.clear(); }

void NetworkMonitor::toggle() {
    // The choice rests on the mirrored flag, not on a fresh read of the inspector; updateStatus()
    // refreshes it in both branches.
    if (enabled.get()) {
        stop();
    } else {
        start();
    }
}

void NetworkMonitor::viewLogger() { trafficInspector_.presentRecordedRequests(); }

void NetworkMonitor::updateStatus() { enabled = trafficInspector_.isRecording(); }

}  // namespace tarvelle
