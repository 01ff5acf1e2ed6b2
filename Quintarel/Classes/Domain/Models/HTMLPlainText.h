// Turns a short HTML fragment (a record's display value) into its plain text: markup is dropped and
// character references are resolved. The parser loads nothing from the network or the disk and runs no
// script; it only reads the given bytes.
//
// Thread safety: may be called from any thread.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace quintarel {

// The text of `html` read as an HTML document in UTF-8, or nothing when it cannot be read as one.
std::optional<std::string> htmlPlainText(std::string_view html);

}  // namespace quintarel
