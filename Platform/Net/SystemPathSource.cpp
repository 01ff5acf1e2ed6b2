/*
 * Finds out whether the machine has a network by matching the default routes in /proc with the
 * usable interfaces, and watches for changes on a thread. The first observer starts that thread
 * and the removal of the last ends it. The thread sleeps in poll() on a routing socket and a stop
 * event; a routing message makes it call the observers, which get no path and must read it
 * themselves. mutex_ guards the observers and the thread's handles, and is free while observers
 * run or the thread is joined.
 */
#include "Platform/Net/SystemPathSource.h"

#include <ifaddrs.h>
#include <linux/netlink.h>
#include <linux/rtnetlink.h>
#include <net/if.h>
#include <net/route.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <fstream>
#include <sstream>
#include <utility>
#include <vector>

namespace platform::net {

namespace {

constexpr int kFallbackPollMilliseconds = 5000;

std::vector<std::string> fields(const std::string& line) {
    std::istringstream stream(line);
    std::vector<std::string> result;
    for (std::string field; stream >> field;) result.push_back(field);
    return result;
}

unsigned long hexNumber(const std::string& text) {
    try {
        return std::stoul(text, nullptr, 16);
    } catch (const std::exception&) {
        // Flags that cannot be read count as 0, which lacks RTF_UP, so the route is not used.
        return 0;
    }
}

bool isUsableDefault(const std::string& interface, const std::string& flags,
                     const std::set<std::string>& usableInterfaces) {
    const unsigned long bits = hexNumber(flags);
    // A route can be listed as up and yet reject traffic, or belong to an interface that has no
    // carrier; neither counts.
    return (bits & RTF_UP) && !(bits & RTF_REJECT) && usableInterfaces.count(interface);
}

// /proc/net/route: a heading, then Iface Destination Gateway Flags RefCnt Use Metric Mask ...
bool hasIPv4Default(std::string_view table, const std::set<std::string>& usableInterfaces) {
    std::istringstream lines{std::string(table)};
    std::string line;
    std::getline(lines, line);
    while (std::getline(lines, line)) {
        const auto row = fields(line);
        // The size test comes first so that row[7] exists. A default route has both destination
        // and mask zero: "eth0 00000000 0102A8C0 0003 0 0 100 00000000" counts when eth0 is
        // usable, as flags 3 include RTF_UP (1) but not RTF_REJECT (0x200).
        if (row.size() >= 8 && row[1] == "00000000" && row[7] == "00000000" &&
            isUsableDefault(row[0], row[3], usableInterfaces)) {
            return true;
        }
    }
    return false;
}

// /proc/net/ipv6_route: Destination PrefixLength Source PrefixLength NextHop Metric RefCnt Use Flags Iface.
bool hasIPv6Default(std::string_view table, const std::set<std::string>& usableInterfaces) {
    std::istringstream lines{std::string(table)};
    for (std::string line; std::getline(lines, line);) {
        const auto row = fields(line);
        // The address is 32 hex digits without colons, and prefix length 00 makes it the default
        // route. This table has no heading to skip.
        if (row.size() >= 10 && row[0] == std::string(32, '0') && row[1] == "00" &&
            isUsableDefault(row[9], row[8], usableInterfaces)) {
            return true;
        }
    }
    return false;
}

std::string fileText(const char* path) {
    // A file that cannot be opened gives empty text, hence no routes, as when the kernel runs
    // without IPv6.
    std::ifstream stream(path);
    std::stringstream text;
    text << stream.rdbuf();
    return text.str();
}

// Interfaces other than loopback that are up and running (administratively up, with a carrier).
std::set<std::string> usableInterfaces() {
    std::set<std::string> names;
    ifaddrs* list = nullptr;
    // On failure no interface is usable, so the path is reported as unsatisfied.
    if (::getifaddrs(&list) != 0) return names;
    for (auto* entry = list; entry; entry = entry->ifa_next) {
        const unsigned flags = entry->ifa_flags;
        // The list has an entry for each address, so one interface may come up several times; the
        // set keeps its name once.
        if ((flags & IFF_UP) && (flags & IFF_RUNNING) && !(flags & IFF_LOOPBACK)) names.insert(entry->ifa_name);
    }
    ::freeifaddrs(list);
    return names;
}

// A routing socket that hears link, address and route changes; -1 when the system refuses one.
int openRoutingSocket() {
    // Non-blocking is needed by discardMessages(), which reads until nothing is left.
    const int fd = ::socket(AF_NETLINK, SOCK_RAW | SOCK_CLOEXEC | SOCK_NONBLOCK, NETLINK_ROUTE);
    if (fd < 0) return -1;
    sockaddr_nl address{};
    address.nl_family = AF_NETLINK;
    address.nl_groups = RTMGRP_LINK | RTMGRP_IPV4_IFADDR | RTMGRP_IPV4_ROUTE | RTMGRP_IPV6_IFADDR | RTMGRP_IPV6_ROUTE;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// Reads every queued message; what they say does not matter, only that something changed.
void discardMessages(int fd) {
    std::array<char, 8192> buffer;
    // Leaving messages in the queue would make the next poll() return at once.
    while (::recv(fd, buffer.data(), buffer.size(), 0) > 0) {}
}

}  // namespace

NetworkPath pathFromRoutes(std::string_view ipv4Routes, std::string_view ipv6Routes,
                           const std::set<std::string>& usableInterfaces) {
    const bool satisfied = hasIPv4Default(ipv4Routes, usableInterfaces) || hasIPv6Default(ipv6Routes, usableInterfaces);
    return {satisfied ? PathStatus::satisfied : PathStatus::unsatisfied};
}

SystemPathSource::~SystemPathSource() {
    std::unique_lock lock(mutex_);
    stopWatcher(lock);
}

NetworkPath SystemPathSource::currentPath() const {
    return pathFromRoutes(fileText("/proc/net/route"), fileText("/proc/net/ipv6_route"), usableInterfaces());
}

std::uint64_t SystemPathSource::addObserver(std::function<void()> changed) {
    std::lock_guard lock(mutex_);
    observers_.emplace(nextToken_, std::move(changed));
    // Also true after a failed start, so the next observer tries again. The new thread cannot read
    // the observers until this lock is released.
    if (!watcher_.joinable()) {
        // Without a stop event the watcher could not be ended: then observers hear nothing.
        stopEvent_ = ::eventfd(0, EFD_CLOEXEC);
        if (stopEvent_ >= 0) watcher_ = std::thread([this, stopEvent = stopEvent_] { watch(stopEvent); });
    }
    return nextToken_++;
}

void SystemPathSource::removeObserver(std::uint64_t token) {
    std::unique_lock lock(mutex_);
    observers_.erase(token);
    if (observers_.empty()) stopWatcher(lock);
}

void SystemPathSource::stopWatcher(std::unique_lock<std::mutex>& lock) {
    if (!watcher_.joinable()) return;
    // Moved out under the lock so that no second caller joins the same thread. An observer added
    // during the join starts a new thread with a stop event of its own, which is why watch() gets
    // its descriptor by value.
    auto watcher = std::move(watcher_);
    const int stopEvent = std::exchange(stopEvent_, -1);
    const std::uint64_t one = 1;
    [[maybe_unused]] const auto written = ::write(stopEvent, &one, sizeof one);
    // The thread may be waiting for this mutex in notifyObservers(); joining with the lock held
    // would deadlock.
    lock.unlock();
    watcher.join();
    ::close(stopEvent);
    // The caller gets its lock back held, but the observers may have changed meanwhile.
    lock.lock();
}

void SystemPathSource::watch(int stopEvent) {
    const int routing = openRoutingSocket();
    std::array<pollfd, 2> watched{pollfd{stopEvent, POLLIN, 0}, pollfd{routing, POLLIN, 0}};
    // Without a routing socket only the stop event is polled, and each time-out of 5000 ms calls
    // the observers whether or not anything changed. With the socket, -1 waits without limit.
    const nfds_t count = routing >= 0 ? 2 : 1;
    const int timeout = routing >= 0 ? -1 : kFallbackPollMilliseconds;
    for (;;) {
        if (::poll(watched.data(), count, timeout) < 0) {
            if (errno == EINTR) continue;
            break;
        }
        // Looked at before the socket, so a stop wins when both are ready and no further round of
        // calls begins.
        if (watched[0].revents) break;
        if (routing >= 0) discardMessages(routing);
        notifyObservers();
    }
    if (routing >= 0) ::close(routing);
}

void SystemPathSource::notifyObservers() {
    std::vector<std::function<void()>> observers;
    {
        std::lock_guard lock(mutex_);
        for (const auto& [token, observer] : observers_) observers.push_back(observer);
    }
    // Runs on copies without the lock, so an observer may add another; one removed meanwhile can
    // still get this call.
    for (const auto& observer : observers) observer();
}

}  // namespace platform::net
