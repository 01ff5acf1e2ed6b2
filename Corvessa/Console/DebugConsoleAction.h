// A button the host adds to the debug console: a title, unique within one list (it is the action's
// identity), and what a tap runs on the main thread.
//
// Thread safety: a plain value; the action runs on the main thread.
#pragma once

#include <functional>
#include <string>

namespace corvessa {

struct DebugConsoleAction {
    std::string title;
    std::function<void()> action;

    const std::string& id() const { return title; }
};

}  // namespace corvessa
