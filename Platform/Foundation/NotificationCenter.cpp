/*
 * Keeps observers in a map by token and delivers each notification from a snapshot of the matching
 * ones. The map is guarded by the mutex, while observers run outside it. The snapshot shares
 * ownership of the registrations, so a removal during delivery cannot destroy an observer that is
 * running.
 */
#include "Platform/Foundation/NotificationCenter.h"

#include "Platform/Foundation/JSON.h"

#include <atomic>
#include <vector>

namespace platform::foundation {

struct NotificationCenter::Registration {
    std::string name;
    const void* sender;
    Observer observer;
    // Atomic because post reads it without holding the mutex.
    std::atomic<bool> removed{false};
};

// Never destroyed: objects that live in other process-wide statics sign off from it in their destructors,
// whatever order the statics are destroyed in at exit.
NotificationCenter& NotificationCenter::defaultCenter() {
    static auto* center = new NotificationCenter;
    return *center;
}

NotificationCenter::Token NotificationCenter::addObserver(std::string name, Observer observer, const void* sender) {
    auto registration = std::make_shared<Registration>();
    registration->name = std::move(name);
    registration->sender = sender;
    registration->observer = std::move(observer);
    std::lock_guard lock(mutex_);
    // Tokens only grow, so the map's ascending order is the order of adding.
    auto token = nextToken_++;
    registrations_.emplace(token, std::move(registration));
    return token;
}

void NotificationCenter::removeObserver(Token token) {
    std::lock_guard lock(mutex_);
    auto it = registrations_.find(token);
    if (it == registrations_.end()) return;
    // Erasing alone would not stop a post that already copied this registration; the flag reaches
    // it through the shared object.
    it->second->removed = true;
    registrations_.erase(it);
}

void NotificationCenter::post(std::string name, JSON userInfo, const void* sender) {
    std::vector<std::shared_ptr<Registration>> matching;
    {
        std::lock_guard lock(mutex_);
        for (const auto& [token, registration] : registrations_) {
            if ((registration->name.empty() || registration->name == name) &&
                (registration->sender == nullptr || registration->sender == sender)) {
                matching.push_back(registration);
            }
        }
    }
    // The name is moved only now, since the matching above still compares against it.
    const Notification notification{std::move(name), std::move(userInfo), sender};
    for (const auto& registration : matching) {
        if (!registration->removed) registration->observer(notification);
    }
}

}  // namespace platform::foundation
