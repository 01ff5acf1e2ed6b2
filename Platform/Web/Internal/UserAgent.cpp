/*
 * Checks a user agent text in one pass from left to right. The readers share one cursor, `at`:
 * each takes it by reference and, on success, leaves it just past what it read, so
 * isValidUserAgent() can chain them. After a failure the cursor is of no use, since the whole text
 * is refused at once.
 */
#include "Platform/Web/Internal/UserAgent.h"

#include <cstddef>
#include <string_view>

namespace platform::web::internal {

namespace {

bool isTokenCharacter(char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
           std::string_view("!#$%&'*+-.^_`|~").find(c) != std::string_view::npos;
}

bool isBlank(char c) { return c == ' ' || c == '\t'; }

// Reads a token at `at`; false when there is none.
bool readToken(std::string_view text, std::size_t& at) {
    std::size_t start = at;
    while (at < text.size() && isTokenCharacter(text[at])) ++at;
    return at > start;
}

bool readProduct(std::string_view text, std::size_t& at) {
    if (!readToken(text, at)) return false;
    // A "/" commits to a version: "name/" is refused, as no token follows it.
    if (at < text.size() && text[at] == '/') return readToken(text, ++at);
    return true;
}

// Reads a comment starting at its "(", nested comments and quoted pairs included.
bool readComment(std::string_view text, std::size_t& at) {
    int depth = 0;
    for (; at < text.size(); ++at) {
        // Unsigned, so bytes from 0x80 up (UTF-8 text) pass; as negative chars they would fail the
        // control character test below.
        auto c = static_cast<unsigned char>(text[at]);
        if (c == '(') {
            ++depth;
        } else if (c == ')') {
            if (--depth == 0) {
                ++at;
                return true;
            }
        } else if (c == '\\') {
            // Steps onto the quoted character and the loop steps past it, so "\)" does not close
            // the comment.
            if (++at == text.size()) return false;
        } else if (c < 0x20 && c != '\t') {
            return false;
        } else if (c == 0x7f) {
            return false;
        }
    }
    return false;
}

}  // namespace

bool isValidUserAgent(std::string_view userAgent) {
    std::size_t at = 0;
    if (!readProduct(userAgent, at)) return false;
    while (at < userAgent.size()) {
        std::size_t blanks = at;
        while (at < userAgent.size() && isBlank(userAgent[at])) ++at;
        // Refuses an element with no blank before it ("a(b)") and blanks with nothing after them
        // ("a ").
        if (at == blanks || at == userAgent.size()) return false;
        bool read = userAgent[at] == '(' ? readComment(userAgent, at) : readProduct(userAgent, at);
        if (!read) return false;
    }
    return true;
}

}  // namespace platform::web::internal
