// The escapes that keep values from ending the generated page's elements, attributes and opening
// comment early. Each leaves a text without the characters it guards against unchanged, so ordinary
// inputs give the page exactly as written.
//
// Thread safety: pure functions.
#pragma once

#include <string>
#include <string_view>

namespace corvessa {

// `code` for the inside of an inline element named `element` ("script" or "style"): every "</" + element
// name, in any letter case, is written "<\/" + the name as found, so the code cannot close its element.
std::string inlineElementText(std::string_view code, std::string_view element);

// `value` for the inside of a double-quoted attribute: "&" becomes "&amp;" and `"` becomes "&quot;".
std::string attributeValueText(std::string_view value);

// `text` for the inside of a comment: ">" becomes "&gt;", so neither "-->" nor "--!>" can end it.
std::string commentText(std::string_view text);

}  // namespace corvessa
