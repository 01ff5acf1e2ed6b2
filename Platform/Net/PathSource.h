// Where path monitors learn the device's network path: the machine's interfaces and routes, or a path a
// test sets (ManualPathSource).
//
// New monitors read the process-wide current source; tests replace it with setPathSource() the way they
// replace the dispatch clock, so code that makes its own monitor can be fed.
//
// Thread safety: all members and functions may be called from any thread.
#pragma once

#include "Platform/Net/Export.h"
#include "Platform/Net/NetworkPath.h"

#include <cstdint>
#include <functional>
#include <memory>

namespace platform::net {

class PLATFORM_NET_EXPORT PathSource {
public:
    virtual ~PathSource() = default;

    // The path now.
    virtual NetworkPath currentPath() const = 0;

    // Calls `changed` (on a thread of the source's choosing) whenever the path may have changed, until
    // removeObserver(token). A call already under way may end after removeObserver returns.
    // REQUIRES for removeObserver: not called from inside a `changed` call of this source.
    virtual std::uint64_t addObserver(std::function<void()> changed) = 0;
    virtual void removeObserver(std::uint64_t token) = 0;

    // The machine's path: satisfied while an interface other than loopback is up and running and carries
    // a default route (IPv4 or IPv6). While observed, it watches route and address changes on a thread of
    // its own (through a routing socket; every 5 s when the system refuses one). One object for the
    // whole process.
    static std::shared_ptr<PathSource> system();
};

// Makes `source` the source of monitors made from now on.
PLATFORM_NET_EXPORT void setPathSource(std::shared_ptr<PathSource> source);

// Makes the machine's path the source again.
PLATFORM_NET_EXPORT void resetPathSource();

// The source new monitors read.
PLATFORM_NET_EXPORT std::shared_ptr<PathSource> currentPathSource();

}  // namespace platform::net
