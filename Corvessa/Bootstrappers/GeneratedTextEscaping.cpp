/*
 * Escapes text in single passes, copying whatever needs no change. Script and style code goes
 * through a lookahead for the closing tag, while attribute and comment text is replaced character
 * by character.
 */
#include "Corvessa/Bootstrappers/GeneratedTextEscaping.h"

#include <cctype>

namespace corvessa {

namespace {

// Whether `text` holds "</" + `element` (any letter case) at `position`.
bool closesElementAt(std::string_view text, std::size_t position, std::string_view element) {
    // The first test proves two characters remain, so the subtraction cannot wrap around.
    if (text.compare(position, 2, "</") != 0 || text.size() - position - 2 < element.size()) return false;
    for (std::size_t i = 0; i < element.size(); ++i) {
        auto c = static_cast<unsigned char>(text[position + 2 + i]);
        // Only the text is lowercased, so the element name must be passed in lower case.
        if (std::tolower(c) != element[i]) return false;
    }
    return true;
}

}  // namespace

std::string inlineElementText(std::string_view code, std::string_view element) {
    std::string result;
    result.reserve(code.size());
    for (std::size_t i = 0; i < code.size(); ++i) {
        if (closesElementAt(code, i, element)) {
            result += "<\\/";
            // Skips the slash; later rounds copy the name as found, so "</Script>" becomes
            // "<\/Script>".
            ++i;
        } else {
            result += code[i];
        }
    }
    return result;
}

std::string attributeValueText(std::string_view value) {
    std::string result;
    result.reserve(value.size());
    for (char c : value) {
        if (c == '&') {
            // Text already holding "&amp;" becomes "&amp;amp;", which the browser decodes back to
            // the given value.
            result += "&amp;";
        } else if (c == '"') {
            result += "&quot;";
        } else {
            result += c;
        }
    }
    return result;
}

std::string commentText(std::string_view text) {
    std::string result;
    result.reserve(text.size());
    for (char c : text) {
        if (c == '>') {
            result += "&gt;";
        } else {
            result += c;
        }
    }
    return result;
}

}  // namespace corvessa
