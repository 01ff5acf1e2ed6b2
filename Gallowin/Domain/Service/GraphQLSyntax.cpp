/*
 * Decides what outside text may enter a query document, and in which form. isName and
 * stringLiteral work character by character, while isInputObject runs a fresh ValueReader whose
 * position and depth move forward through one text. The reader builds no value; it answers yes or
 * no, and the first refusal travels up through every caller, so a reader that has failed is not
 * used again.
 */
#include "Gallowin/Domain/Service/GraphQLSyntax.h"

#include <cctype>
#include <cstdio>

namespace gallowin::graphql {
namespace {

bool isNameStart(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_'; }
bool isDigit(char c) { return c >= '0' && c <= '9'; }
bool isNameContinue(char c) { return isNameStart(c) || isDigit(c); }

// A recursive-descent reader of constant values over one text; every read moves `at` past what it
// accepted and returns false on the first thing it refuses.
class ValueReader {
public:
    explicit ValueReader(std::string_view text) : text_(text) {}

    // The end test refuses text after the closing brace: {a: 1} b stops at b and fails.
    bool wholeTextIsObject() {
        skipIgnored();
        if (!readObject()) return false;
        skipIgnored();
        return at_ == text_.size();
    }

private:
    // Bounds the recursion through readValue, so deeply nested input cannot exhaust the stack.
    // Objects and lists share the count: 64 open levels pass and the 65th is refused. Failure
    // paths leave depth_ raised, since the whole read ends there.
    static constexpr int kMaximumDepth = 64;

    bool atEnd() const { return at_ >= text_.size(); }
    // At the end this gives a null character, which matches none of the expected characters, so
    // unfinished input makes the loops stop or fail instead of reading past the text.
    char peek() const { return atEnd() ? '\0' : text_[at_]; }

    // GraphQL treats commas as blanks, so {a: 1 b: 2} passes as well. The # sign is not skipped,
    // which is how comments come to be refused.
    void skipIgnored() {
        while (!atEnd() && (peek() == ' ' || peek() == '\t' || peek() == '\n' || peek() == '\r' || peek() == ','))
            ++at_;
    }

    bool take(char expected) {
        skipIgnored();
        if (peek() != expected) return false;
        ++at_;
        return true;
    }

    bool readName() {
        skipIgnored();
        if (!isNameStart(peek())) return false;
        while (isNameContinue(peek())) ++at_;
        return true;
    }

    bool readObject() {
        if (!take('{') || ++depth_ > kMaximumDepth) return false;
        for (skipIgnored(); peek() != '}'; skipIgnored()) {
            if (!readName() || !take(':') || !readValue()) return false;
        }
        ++at_;
        --depth_;
        return true;
    }

    bool readList() {
        if (!take('[') || ++depth_ > kMaximumDepth) return false;
        for (skipIgnored(); peek() != ']'; skipIgnored()) {
            if (!readValue()) return false;
        }
        ++at_;
        --depth_;
        return true;
    }

    bool readString() {
        ++at_;  // the opening quote
        // Three quotes in a row open a block string. An empty string followed by a comma is not
        // caught, because the two characters after its opening quote are a quote and a comma.
        if (text_.substr(at_, 2) == "\"\"") return false;  // a block string
        while (!atEnd()) {
            const char c = text_[at_++];
            if (c == '"') return true;
            if (c == '\n' || c == '\r') return false;
            if (c == '\\' && !readEscape()) return false;
        }
        return false;
    }

    bool readEscape() {
        const char c = peek();
        ++at_;
        if (c == 'u') {
            for (int i = 0; i < 4; ++i, ++at_) {
                // The cast matters: isxdigit is undefined for negative char values, which bytes
                // above 0x7F can be.
                if (!std::isxdigit(static_cast<unsigned char>(peek()))) return false;
            }
            return true;
        }
        return c == '"' || c == '\\' || c == '/' || c == 'b' || c == 'f' || c == 'n' || c == 'r' || c == 't';
    }

    bool readDigits() {
        if (!isDigit(peek())) return false;
        while (isDigit(peek())) ++at_;
        return true;
    }

    bool readNumber() {
        if (peek() == '-') ++at_;
        if (peek() == '0') {
            ++at_;
        } else if (!readDigits()) {
            return false;
        }
        if (peek() == '.') {
            ++at_;
            if (!readDigits()) return false;
        }
        if (peek() == 'e' || peek() == 'E') {
            ++at_;
            if (peek() == '+' || peek() == '-') ++at_;
            if (!readDigits()) return false;
        }
        // Refuses a number that runs straight into more text, such as 12abc or 1.2.3.
        return !isNameStart(peek()) && peek() != '.';
    }

    bool readValue() {
        skipIgnored();
        const char c = peek();
        if (c == '{') return readObject();
        if (c == '[') return readList();
        if (c == '"') return readString();
        if (c == '-' || isDigit(c)) return readNumber();
        // A variable such as $id ends here and is refused, since $ cannot start a name.
        return readName();  // true, false, null and enum values
    }

    std::string_view text_;
    std::size_t at_ = 0;
    int depth_ = 0;
};

}  // namespace

bool isName(std::string_view text) {
    if (text.empty() || !isNameStart(text.front())) return false;
    for (char c : text.substr(1)) {
        if (!isNameContinue(c)) return false;
    }
    return true;
}

std::string stringLiteral(std::string_view text) {
    std::string literal = "\"";
    for (char c : text) {
        switch (c) {
            case '"': literal += "\\\""; break;
            case '\\': literal += "\\\\"; break;
            case '\n': literal += "\\n"; break;
            case '\r': literal += "\\r"; break;
            case '\t': literal += "\\t"; break;
            default:
                if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) {
                    char escaped[7];
                    std::snprintf(escaped, sizeof escaped, "\\u%04X", static_cast<unsigned>(c));
                    literal += escaped;
                } else {
                    literal += c;
                }
        }
    }
    return literal + "\"";
}

bool isInputObject(std::string_view text) { return ValueReader(text).wholeTextIsObject(); }

}  // namespace gallowin::graphql
