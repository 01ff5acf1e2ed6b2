/*
 * Copies text byte by byte, escaping what LIKE treats specially.
 */
#include "Tarvelle/Sources/Extensions/LikePattern.h"

namespace tarvelle {

std::string likePatternMatching(std::string_view text) {
    std::string pattern;
    pattern.reserve(text.size());
    for (char c : text) {
        // "A_c" becomes "A\_c"; an unescaped backslash would consume the character after it.
        if (c == '%' || c == '_' || c == '\\') pattern.push_back('\\');
        pattern.push_back(c);
    }
    return pattern;
}

}  // namespace tarvelle
