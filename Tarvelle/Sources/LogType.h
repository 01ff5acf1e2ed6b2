// The level of a host log line: the platform's unified log types by number. Any other number is
// accepted too (AppLogger writes it at warning level).
//
// Thread safety: a value type.
#pragma once

#include <cstdint>

namespace tarvelle {

enum class LogType : std::uint8_t {
    defaultType = 0,
    info = 1,
    debug = 2,
    error = 16,
    fault = 17,
};

}  // namespace tarvelle
