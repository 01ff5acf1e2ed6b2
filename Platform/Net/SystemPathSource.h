// The machine's network path, read from the kernel's route tables and interface flags. Internal to the
// network layer (see PathSource::system()).
//
// Thread safety: all members may be called from any thread; observers run on the watcher thread, which
// runs while at least one observer is registered.
#pragma once

#include "Platform/Net/Export.h"
#include "Platform/Net/PathSource.h"

#include <map>
#include <mutex>
#include <set>
#include <string>
#include <string_view>
#include <thread>

namespace platform::net {

// The path that the route tables give (the texts of /proc/net/route and /proc/net/ipv6_route): satisfied
// when a usable default route (up, not a reject route) goes through one of `usableInterfaces`.
PLATFORM_NET_EXPORT NetworkPath pathFromRoutes(std::string_view ipv4Routes, std::string_view ipv6Routes,
                                               const std::set<std::string>& usableInterfaces);

class SystemPathSource final : public PathSource {
public:
    SystemPathSource() = default;
    ~SystemPathSource() override;
    SystemPathSource(const SystemPathSource&) = delete;
    SystemPathSource& operator=(const SystemPathSource&) = delete;

    NetworkPath currentPath() const override;
    std::uint64_t addObserver(std::function<void()> changed) override;
    void removeObserver(std::uint64_t token) override;

private:
    void watch(int stopEvent);
    void notifyObservers();
    void stopWatcher(std::unique_lock<std::mutex>& lock);

    std::mutex mutex_;
    std::uint64_t nextToken_ = 1;
    std::map<std::uint64_t, std::function<void()>> observers_;
    std::thread watcher_;
    int stopEvent_ = -1;
};

}  // namespace platform::net
