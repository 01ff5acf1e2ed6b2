// Text forms shared by the dump and constraint descriptions: numbers without trailing zeros ("16",
// "0.5"), quoted texts on one line, and class names without their namespaces.
//
// Thread safety: any thread.
#pragma once

#include <string>
#include <string_view>
#include <typeinfo>

namespace platform::ui::internal {

std::string formatNumber(double value);
// `text` in double quotes, with quotes, backslashes and line breaks escaped.
std::string quoted(std::string_view text);
// "platform::ui::Label" -> "Label"; template arguments are kept.
std::string unqualifiedTypeName(const std::type_info& type);

}  // namespace platform::ui::internal
