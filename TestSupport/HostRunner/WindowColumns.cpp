/*
 * Takes the width the terminal reports and, when that call fails or gives 0, a strictly parsed
 * COLUMNS.
 */
#include "TestSupport/HostRunner/WindowColumns.h"

#include <sys/ioctl.h>

#include <cstdlib>
#include <string>

namespace testsupport {

namespace {

constexpr std::size_t kMostColumns = 100000;

std::optional<std::size_t> columnsVariable() {
    const char* text = std::getenv("COLUMNS");
    if (!text || !*text) return std::nullopt;
    std::size_t columns = 0;
    for (const char* digit = text; *digit; ++digit) {
        // Signs, spaces and suffixes such as "80x" void the whole value.
        if (*digit < '0' || *digit > '9') return std::nullopt;
        columns = columns * 10 + static_cast<std::size_t>(*digit - '0');
        // Checked after each digit, so the sum stays at or below 1000009 and cannot overflow.
        if (columns > kMostColumns) return std::nullopt;
    }
    if (columns == 0) return std::nullopt;
    return columns;
}

}  // namespace

std::optional<std::size_t> windowColumns(int descriptor) {
    winsize size{};
    if (::ioctl(descriptor, TIOCGWINSZ, &size) == 0 && size.ws_col > 0) return size.ws_col;
    return columnsVariable();
}

}  // namespace testsupport
