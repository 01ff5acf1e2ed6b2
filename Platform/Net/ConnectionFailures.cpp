/*
 * Keeps a process-wide table of observers under growing tokens and calls them with the URL of a
 * request that got no connection. Changes to the table happen under its mutex; a report copies the
 * observers under the same mutex and calls the copies after releasing it.
 */
#include "Platform/Net/ConnectionFailures.h"

#include <map>
#include <mutex>
#include <utility>
#include <vector>

namespace platform::net {

namespace {

struct Observers {
    std::mutex mutex;
    std::uint64_t nextToken = 1;
    std::map<std::uint64_t, ConnectionFailureObserver> byToken;
};

// Never destroyed: sessions may report from their threads while the process exits.
Observers& observers() {
    static auto* instance = new Observers();
    return *instance;
}

}  // namespace

std::uint64_t addConnectionFailureObserver(ConnectionFailureObserver observer) {
    auto& all = observers();
    std::lock_guard lock(all.mutex);
    all.byToken.emplace(all.nextToken, std::move(observer));
    return all.nextToken++;
}

void removeConnectionFailureObserver(std::uint64_t token) {
    auto& all = observers();
    std::lock_guard lock(all.mutex);
    all.byToken.erase(token);
}

void reportConnectionFailure(const foundation::URL& url) {
    std::vector<ConnectionFailureObserver> current;
    {
        auto& all = observers();
        std::lock_guard lock(all.mutex);
        for (const auto& [token, observer] : all.byToken) current.push_back(observer);
    }
    // The lock is free by now, so an observer may itself add or remove observers without a
    // deadlock.
    for (const auto& observer : current) observer(url);
}

}  // namespace platform::net
