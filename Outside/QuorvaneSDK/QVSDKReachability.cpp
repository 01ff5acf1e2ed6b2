/*
 * Keeps one process-wide network status in an atomic, which the static setter writes and every
 * reachability object reads, so the objects hold no state.
 */
#include "Outside/QuorvaneSDK/QVSDKReachability.h"

#include <atomic>

namespace outside::quorvanesdk {

namespace {

std::atomic<int>& status() {
    // Created on first use, so it can be asked even while other statics are being initialized.
    static std::atomic<int> value{static_cast<int>(QVSDKNetworkStatus::reachableViaWiFi)};
    return value;
}

}  // namespace

std::shared_ptr<QVSDKReachability> QVSDKReachability::reachabilityForInternetConnection() {
    // Never destroyed: any thread may ask it, also while the process exits.
    static const auto* reachability = new std::shared_ptr<QVSDKReachability>(std::make_shared<QVSDKReachability>());
    return *reachability;
}

void QVSDKReachability::setCurrentStatus(QVSDKNetworkStatus value) { status().store(static_cast<int>(value)); }

QVSDKNetworkStatus QVSDKReachability::currentReachabilityStatus() const {
    return static_cast<QVSDKNetworkStatus>(status().load());
}

}  // namespace outside::quorvanesdk
