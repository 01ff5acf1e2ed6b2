// The width, in columns, of the window a terminal shows, which a line rewritten in place must fit: the
// terminal's own size (TIOCGWINSZ), read at each call so that a window resized meanwhile is followed; else the
// COLUMNS variable, as a shell sets it; else none.
//
// Thread safety: any thread (it reads the environment, which nothing here writes).
#pragma once

#include <cstddef>
#include <optional>

namespace testsupport {

// The columns of the window of the terminal `descriptor`; COLUMNS (a whole number above 0) when it is no
// terminal or its size is not set; else none.
std::optional<std::size_t> windowColumns(int descriptor);

}  // namespace testsupport
