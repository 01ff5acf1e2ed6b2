// Whether the device can reach the internet, and how: the SDK's reachability signal.
//
// The status is process-wide and set by whoever knows it (the host's connectivity monitor, or a test);
// until it is set the device counts as reachable over wifi. Numeric values: 0 not reachable, 1 wifi,
// 2 cellular.
//
// Thread safety: all methods may be called from any thread at the same time.
#pragma once

#include "Outside/QuorvaneSDK/Export.h"

#include <memory>

namespace outside::quorvanesdk {

enum class QVSDKNetworkStatus : int { notReachable = 0, reachableViaWiFi = 1, reachableViaWWAN = 2 };

class OUTSIDE_QUORVANE_SDK_EXPORT QVSDKReachability {
public:
    // The reachability object for the internet connection (the same object every time).
    static std::shared_ptr<QVSDKReachability> reachabilityForInternetConnection();

    // Sets the process-wide status that every reachability object reports.
    static void setCurrentStatus(QVSDKNetworkStatus status);

    QVSDKReachability() = default;
    QVSDKReachability(const QVSDKReachability&) = delete;
    QVSDKReachability& operator=(const QVSDKReachability&) = delete;

    QVSDKNetworkStatus currentReachabilityStatus() const;
};

}  // namespace outside::quorvanesdk
