// A path source that a test sets by hand (see PathSource.h).
//
// Thread safety: all members may be called from any thread; observers run on the thread that calls
// setPath, outside the source's lock.
#pragma once

#include "Platform/Net/Export.h"
#include "Platform/Net/PathSource.h"

#include <map>
#include <mutex>

namespace platform::net {

class PLATFORM_NET_EXPORT ManualPathSource final : public PathSource {
public:
    explicit ManualPathSource(NetworkPath path = {PathStatus::satisfied});
    ManualPathSource(const ManualPathSource&) = delete;
    ManualPathSource& operator=(const ManualPathSource&) = delete;

    NetworkPath currentPath() const override;
    std::uint64_t addObserver(std::function<void()> changed) override;
    void removeObserver(std::uint64_t token) override;

    // Sets the path, then tells every observer (also when the path is the same, as a system might).
    void setPath(NetworkPath path);

private:
    mutable std::mutex mutex_;
    NetworkPath path_;
    std::uint64_t nextToken_ = 1;
    std::map<std::uint64_t, std::function<void()>> observers_;
};

}  // namespace platform::net
