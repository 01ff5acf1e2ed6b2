// JSON text nested to a chosen depth, for tests of the parse depth limit and of the readers that walk
// parsed values recursively.
//
// Thread safety: a stateless function.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace testsupport {

// `innermost` wrapped `times` times in `open` ... `close`: nestedJSON(2, R"({"k":)", "}", "1") is
// {"k":{"k":1}}.
inline std::string nestedJSON(std::size_t times, std::string_view open, std::string_view close,
                              std::string_view innermost) {
    std::string text;
    text.reserve(times * (open.size() + close.size()) + innermost.size());
    for (std::size_t i = 0; i < times; ++i) text += open;
    text += innermost;
    for (std::size_t i = 0; i < times; ++i) text += close;
    return text;
}

}  // namespace testsupport
