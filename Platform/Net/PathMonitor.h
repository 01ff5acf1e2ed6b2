// Watches the device's network path: the stand-in of the phone OS's network path monitor.
//
// A monitor reads its path source (the current one when made, see PathSource.h). Once started on a
// queue, it calls the update handler on that queue with the path as it is at the start, and again after
// every change of the path. cancel() ends it for good: a monitor is started at most once, so monitoring
// again takes a new monitor. Destroying a monitor cancels it.
//
// Thread safety: all members may be called from any thread; the handler runs on the queue given to
// start(), never under the monitor's lock, so it may call the monitor.
#pragma once

#include "Platform/Dispatch/DispatchQueue.h"
#include "Platform/Net/Export.h"
#include "Platform/Net/NetworkPath.h"
#include "Platform/Net/PathSource.h"

#include <functional>
#include <memory>

namespace platform::net {

class PLATFORM_NET_EXPORT PathMonitor {
public:
    using UpdateHandler = std::function<void(NetworkPath)>;

    explicit PathMonitor(std::shared_ptr<PathSource> source = currentPathSource());
    ~PathMonitor();
    PathMonitor(const PathMonitor&) = delete;
    PathMonitor& operator=(const PathMonitor&) = delete;

    // Reads the path and starts watching it; reports go to `queue`. Does nothing when the monitor was
    // started or cancelled before. REQUIRES: `queue` is not null.
    void start(std::shared_ptr<dispatch::DispatchQueue> queue);

    // Replaces the handler; reports that run after the call use the new one. An empty handler hears
    // nothing.
    void setPathUpdateHandler(UpdateHandler handler);

    // Stops watching: no report starts after cancel() returns (one under way may finish). Does nothing
    // when already cancelled.
    void cancel();

    // The path as last read: unsatisfied before start; after cancel, the last path seen.
    NetworkPath currentPath() const;

private:
    struct State;
    std::shared_ptr<State> state_;
};

}  // namespace platform::net
