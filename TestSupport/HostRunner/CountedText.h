// A count with its noun, as the runner's lines print it: "1 object type", "3 object types", "0 records".
//
// Thread safety: a pure function.
#pragma once

#include <concepts>
#include <string>

namespace testsupport {

template <std::integral Count>
std::string counted(Count count, const std::string& one, const std::string& many) {
    return std::to_string(count) + " " + (count == 1 ? one : many);
}

}  // namespace testsupport
