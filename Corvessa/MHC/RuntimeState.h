// The state of a hybrid container's runtime: not loaded yet, booting or loading its page (busy), ready
// (the page reported it), or failed with an error.
//
// Thread safety: a plain value.
#pragma once

#include "Corvessa/Export.h"
#include "Platform/Foundation/Error.h"

#include <string>

namespace corvessa {

struct CORVESSA_EXPORT RuntimeState {
    enum class Kind { failure, unloaded, busy, ready };

    static RuntimeState failure(platform::foundation::ErrorPtr error) { return {Kind::failure, std::move(error)}; }
    static RuntimeState unloaded() { return {Kind::unloaded, nullptr}; }
    static RuntimeState busy() { return {Kind::busy, nullptr}; }
    static RuntimeState ready() { return {Kind::ready, nullptr}; }

    // "unloaded", "busy", "ready" or "failure(" + the error's description + ")".
    std::string description() const;

    Kind kind = Kind::unloaded;
    // The failure's error; empty in the other states.
    platform::foundation::ErrorPtr error;
};

}  // namespace corvessa
