// How important a log message is, from the most to the least severe.
#pragma once

namespace tessaline {

enum class LogLevel { error, warning, info, debug };

}  // namespace tessaline
