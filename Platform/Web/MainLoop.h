// Drives the main queue (DispatchQueue::main()) from the GLib default main context, where the web
// views' events and completions also arrive.
//
// While a MainLoop lives, every block posted to the main queue wakes the default main context, which
// drains the main queue on the main thread; runUntil() iterates that context until a condition holds.
// GTK is not needed: a MainLoop works without a display.
//
// Thread safety: made, run and destroyed on the main thread (MainQueue::isMainThread()); at most one
// lives at a time. Blocks may be posted to the main queue from any thread.
#pragma once

#include "Platform/Web/Export.h"

#include <chrono>
#include <functional>

namespace platform::web {

class PLATFORM_WEB_EXPORT MainLoop {
public:
    // Installs the main queue's wake-up handler; blocks already waiting are drained by the next run.
    // REQUIRES: on the main thread; no other MainLoop lives.
    MainLoop();
    // Removes the wake-up handler.
    ~MainLoop();
    MainLoop(const MainLoop&) = delete;
    MainLoop& operator=(const MainLoop&) = delete;

    // Runs the default main context until `predicate` returns true (checked before each iteration) or
    // `safetyLimit` has passed, and returns the predicate's last answer. An exception thrown by a main
    // queue block is rethrown here; the blocks after it stay queued for the next run.
    // REQUIRES: on the main thread, outside a main queue block.
    bool runUntil(const std::function<bool()>& predicate, std::chrono::milliseconds safetyLimit);
};

}  // namespace platform::web
