// An ordered list of routes of the platform server: method, path (exact or a regular expression over
// the whole encoded path) and the handler that answers. Internal to the platform server.
//
// Thread safety: add/clear and find may be called from any thread; `find` returns a copy of the
// handler so it can run without the table's lock.
#pragma once

#include "TestSupport/PlatformServer/PlatformServer.h"

#include <mutex>
#include <optional>
#include <regex>
#include <string>
#include <vector>

namespace testsupport {

class RouteTable {
public:
    struct Match {
        ServerHandler handler;
        std::vector<std::string> captures;  // [0] = whole path
    };

    RouteTable() = default;
    RouteTable(const RouteTable&) = delete;
    RouteTable& operator=(const RouteTable&) = delete;

    // `method` "*" matches every method.
    void add(std::string method, std::regex pattern, ServerHandler handler);
    void addExact(std::string method, std::string path, ServerHandler handler);
    void clear();

    // The first matching route in the table's order, or (with `newestFirst`) the latest one added.
    std::optional<Match> find(const std::string& method, const std::string& path, bool newestFirst = false) const;

private:
    struct Route {
        std::string method;
        std::optional<std::string> exactPath;
        std::regex pattern;
        ServerHandler handler;
    };

    mutable std::mutex mutex_;
    std::vector<Route> routes_;
};

}  // namespace testsupport
