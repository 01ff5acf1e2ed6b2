/*
 * Keeps routes in the order they were added and finds the one that answers a method and path. Both
 * add functions append to the same list, so an exact path has no precedence over a pattern:
 * position and search direction alone decide between routes that match. One mutex guards the list
 * for changes and lookups.
 */
#include "TestSupport/PlatformServer/Routes/RouteTable.h"

#include <utility>

namespace testsupport {

namespace {

bool methodMatches(const std::string& routeMethod, const std::string& method) {
    // A GET route also takes HEAD requests, but a HEAD route does not take GET. The comparison is
    // case-sensitive.
    return routeMethod == "*" || routeMethod == method || (routeMethod == "GET" && method == "HEAD");
}

}  // namespace

void RouteTable::add(std::string method, std::regex pattern, ServerHandler handler) {
    std::lock_guard lock(mutex_);
    routes_.push_back(Route{std::move(method), std::nullopt, std::move(pattern), std::move(handler)});
}

void RouteTable::addExact(std::string method, std::string path, ServerHandler handler) {
    std::lock_guard lock(mutex_);
    // The empty regex is never matched against, because find tests exactPath first.
    routes_.push_back(Route{std::move(method), std::move(path), std::regex(), std::move(handler)});
}

void RouteTable::clear() {
    std::lock_guard lock(mutex_);
    routes_.clear();
}

std::optional<RouteTable::Match> RouteTable::find(const std::string& method, const std::string& path,
                                                  bool newestFirst) const {
    std::lock_guard lock(mutex_);
    auto tryRoute = [&](const Route& route) -> std::optional<Match> {
        if (!methodMatches(route.method, method)) return std::nullopt;
        if (route.exactPath) {
            if (*route.exactPath != path) return std::nullopt;
            return Match{route.handler, {path}};
        }
        std::smatch groups;
        if (!std::regex_match(path, groups, route.pattern)) return std::nullopt;
        Match match{route.handler, {}};
        // An optional group that took no part is kept as an empty string, so later groups keep
        // their index: "/a(b)?(c)" on "/ac" gives {"/ac", "", "c"}.
        for (const auto& group : groups) match.captures.push_back(group.str());
        return match;
    };
    if (newestFirst) {
        for (auto it = routes_.rbegin(); it != routes_.rend(); ++it) {
            if (auto match = tryRoute(*it)) return match;
        }
    } else {
        for (const auto& route : routes_) {
            if (auto match = tryRoute(route)) return match;
        }
    }
    return std::nullopt;
}

}  // namespace testsupport
