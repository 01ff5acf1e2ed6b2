// A notification centre: posts named notifications to the observers registered for them.
//
// Observers run synchronously on the posting thread, in the order they were added, after the centre
// has released its lock, so an observer may post, add or remove observers. An observer removed from
// another thread while a post is under way may still be running (or about to run) once; one removed on
// the posting thread (by itself or an earlier observer) is not called again.
//
// Thread safety: all functions may be called from any thread.
#pragma once

#include "Platform/Foundation/Export.h"
#include "Platform/Foundation/JSON.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>

namespace platform::foundation {

struct PLATFORM_FOUNDATION_EXPORT Notification {
    std::string name;
    JSON userInfo;                 // null when the poster gave none
    const void* sender = nullptr;  // identifies the poster; never dereferenced here
};

class PLATFORM_FOUNDATION_EXPORT NotificationCenter {
public:
    using Token = std::uint64_t;
    using Observer = std::function<void(const Notification&)>;

    NotificationCenter() = default;
    NotificationCenter(const NotificationCenter&) = delete;
    NotificationCenter& operator=(const NotificationCenter&) = delete;

    // The process-wide centre.
    static NotificationCenter& defaultCenter();

    // Calls `observer` for every notification named `name` (every notification when `name` is empty)
    // whose sender is `sender` (any sender when `sender` is null). Returns a token for removeObserver,
    // never 0.
    Token addObserver(std::string name, Observer observer, const void* sender = nullptr);
    // Stops the observer; an unknown token is ignored.
    void removeObserver(Token token);

    // Runs the matching observers now, on this thread. An exception thrown by an observer propagates to
    // the caller and the remaining observers are not called.
    void post(std::string name, JSON userInfo = nullptr, const void* sender = nullptr);

private:
    struct Registration;

    std::mutex mutex_;
    Token nextToken_ = 1;
    std::map<Token, std::shared_ptr<Registration>> registrations_;
};

}  // namespace platform::foundation
