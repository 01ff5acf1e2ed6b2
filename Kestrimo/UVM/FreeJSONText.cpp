#include "Kestrimo/UVM/FreeJSONText.h"

#include "Kestrimo/UVM/JSONReading.h"
#include "Platform/Foundation/JSON.h"
#include "Platform/Foundation/UTF8.h"

#include <charconv>
#include <clocale>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace kestrimo {

namespace {

using JSON = platform::foundation::JSON;

// Builds the free JSON value as the parser reads it: each open container is a frame that knows the key
// it goes under in its parent; a closed container moves into its parent.
class FreeJSONBuilder {
public:
    bool null() {
        if (auto* object = openObject()) object->erase(key_);
        return true;
    }
    bool boolean(bool value) { return put(FreeJSONValue(value)); }
    bool number_integer(JSON::number_integer_t value) { return number(JSON(value)); }
    bool number_unsigned(JSON::number_unsigned_t value) { return number(JSON(value)); }
    bool number_float(JSON::number_float_t value) { return number(JSON(value)); }
    bool string(JSON::string_t& value) { return put(FreeJSONValue(std::move(value))); }
    bool key(JSON::string_t& value) {
        key_ = std::move(value);
        return true;
    }
    bool start_object() { return enter(FreeJSONObject()); }
    bool start_array() { return enter(FreeJSONArray()); }
    bool end_object() { return leave(); }
    bool end_array() { return leave(); }

    // The top level when it is an object.
    std::optional<FreeJSONObject> take() { return std::move(result_); }

private:
    struct Frame {
        std::variant<FreeJSONObject, FreeJSONArray> container;
        std::string key;  // under which it goes when its parent is an object
    };

    FreeJSONObject* openObject() {
        return frames_.empty() ? nullptr : std::get_if<FreeJSONObject>(&frames_.back().container);
    }

    // An object member reads integral numbers as integers; an array element reads every number as a double.
    bool number(const JSON& value) {
        if (openObject()) {
            if (auto integer = jsonreading::exactInteger(value)) return put(FreeJSONValue(*integer));
        }
        return put(FreeJSONValue(value.get<double>()));
    }

    bool put(FreeJSONValue value) {
        if (frames_.empty()) return true;
        auto& container = frames_.back().container;
        if (auto* object = std::get_if<FreeJSONObject>(&container)) {
            object->insert_or_assign(std::move(key_), std::move(value));
        } else {
            std::get<FreeJSONArray>(container).push_back(std::move(value));
        }
        return true;
    }

    bool enter(std::variant<FreeJSONObject, FreeJSONArray> container) {
        if (frames_.size() == platform::foundation::kMaxJSONDepth) return false;
        frames_.push_back({std::move(container), openObject() ? std::move(key_) : std::string()});
        return true;
    }

    bool leave() {
        Frame frame = std::move(frames_.back());
        frames_.pop_back();
        if (frames_.empty()) {
            if (auto* object = std::get_if<FreeJSONObject>(&frame.container)) result_ = std::move(*object);
            return true;
        }
        key_ = std::move(frame.key);
        return std::visit([this](auto& container) { return put(FreeJSONValue(std::move(container))); },
                          frame.container);
    }

    std::vector<Frame> frames_;
    std::string key_;
    std::optional<FreeJSONObject> result_;
};

// A strict JSON reader (RFC 8259, with the checks the JSON library's own reader applies: an optional
// UTF-8 byte order mark, well-formed UTF-8 in strings, no raw control characters, paired surrogate
// escapes, no number beyond the range of a double, nothing but whitespace after the value: a NUL byte is
// refused there as anywhere) that hands each value to `builder` in the same calls and with the same number
// kinds as that library's event parser. Strings are copied in runs rather than a byte at a time.
template <class Builder>
class JSONTextReader {
public:
    JSONTextReader(std::string_view text, Builder& builder)
        : at_(text.data()), end_(text.data() + text.size()), builder_(builder) {}

    // Whether the text holds one JSON value and the builder took every part of it.
    bool read() {
        static constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
        if (std::string_view(at_, static_cast<std::size_t>(end_ - at_)).starts_with(kByteOrderMark)) at_ += 3;
        if (!value()) return false;
        skipWhitespace();
        return at_ == end_;
    }

private:
    void skipWhitespace() {
        while (at_ != end_ && (*at_ == ' ' || *at_ == '\n' || *at_ == '\r' || *at_ == '\t')) ++at_;
    }

    bool consume(char expected) {
        skipWhitespace();
        if (at_ == end_ || *at_ != expected) return false;
        ++at_;
        return true;
    }

    bool literal(std::string_view word) {
        if (!std::string_view(at_, static_cast<std::size_t>(end_ - at_)).starts_with(word)) return false;
        at_ += word.size();
        return true;
    }

    bool value() {
        skipWhitespace();
        if (at_ == end_) return false;
        switch (*at_) {
            case '{': return object();
            case '[': return array();
            case '"': return string(text_) && builder_.string(text_);
            case 't': return literal("true") && builder_.boolean(true);
            case 'f': return literal("false") && builder_.boolean(false);
            case 'n': return literal("null") && builder_.null();
            default: return number();
        }
    }

    bool object() {
        ++at_;
        if (!builder_.start_object()) return false;
        skipWhitespace();
        if (at_ != end_ && *at_ == '}') {
            ++at_;
            return builder_.end_object();
        }
        do {
            skipWhitespace();
            if (at_ == end_ || *at_ != '"' || !string(text_) || !builder_.key(text_)) return false;
            if (!consume(':') || !value()) return false;
        } while (consume(','));
        return consume('}') && builder_.end_object();
    }

    bool array() {
        ++at_;
        if (!builder_.start_array()) return false;
        skipWhitespace();
        if (at_ != end_ && *at_ == ']') {
            ++at_;
            return builder_.end_array();
        }
        do {
            if (!value()) return false;
        } while (consume(','));
        return consume(']') && builder_.end_array();
    }

    // The string at `at_` (its opening quote) into `out`, unescaped.
    bool string(std::string& out) {
        out.clear();
        ++at_;
        for (;;) {
            const char* run = at_;
            bool ascii = true;
            while (at_ != end_ && *at_ != '"' && *at_ != '\\' && static_cast<unsigned char>(*at_) >= 0x20) {
                ascii &= static_cast<unsigned char>(*at_) < 0x80;
                ++at_;
            }
            const std::string_view plain(run, static_cast<std::size_t>(at_ - run));
            if (!ascii && !platform::foundation::isValidUTF8(plain)) return false;
            out.append(plain);
            if (at_ == end_ || static_cast<unsigned char>(*at_) < 0x20) return false;
            if (*at_++ == '"') return true;
            if (!escape(out)) return false;
        }
    }

    // The escape after a backslash, appended to `out`.
    bool escape(std::string& out) {
        if (at_ == end_) return false;
        switch (*at_++) {
            case '"': out += '"'; return true;
            case '\\': out += '\\'; return true;
            case '/': out += '/'; return true;
            case 'b': out += '\b'; return true;
            case 'f': out += '\f'; return true;
            case 'n': out += '\n'; return true;
            case 'r': out += '\r'; return true;
            case 't': out += '\t'; return true;
            case 'u': break;
            default: return false;
        }
        auto first = hexQuad();
        if (!first || (*first >= 0xDC00 && *first <= 0xDFFF)) return false;
        char32_t codePoint = *first;
        if (*first >= 0xD800 && *first <= 0xDBFF) {
            if (!literal("\\u")) return false;
            auto second = hexQuad();
            if (!second || *second < 0xDC00 || *second > 0xDFFF) return false;
            codePoint = 0x10000 + ((*first - 0xD800) << 10) + (*second - 0xDC00);
        }
        platform::foundation::appendUTF8(out, codePoint);
        return true;
    }

    std::optional<char32_t> hexQuad() {
        if (end_ - at_ < 4) return std::nullopt;
        char32_t value = 0;
        for (int i = 0; i < 4; ++i) {
            const char c = *at_++;
            int digit;
            if (c >= '0' && c <= '9')
                digit = c - '0';
            else if (c >= 'a' && c <= 'f')
                digit = c - 'a' + 10;
            else if (c >= 'A' && c <= 'F')
                digit = c - 'A' + 10;
            else
                return std::nullopt;
            value = (value << 4) | static_cast<char32_t>(digit);
        }
        return value;
    }

    bool digits() {
        const char* start = at_;
        while (at_ != end_ && *at_ >= '0' && *at_ <= '9') ++at_;
        return at_ != start;
    }

    // -?(0|[1-9][0-9]*)(.[0-9]+)?([eE][+-]?[0-9]+)?: an integer in 64 bits (signed when negative,
    // unsigned otherwise) when it has no fraction or exponent and fits, else a finite double rounded from
    // the text.
    bool number() {
        const char* start = at_;
        const bool negative = *at_ == '-';
        if (negative) ++at_;
        if (at_ == end_ || *at_ < '0' || *at_ > '9') return false;
        if (*at_ == '0')
            ++at_;
        else
            digits();
        bool integral = true;
        if (at_ != end_ && *at_ == '.') {
            ++at_;
            if (!digits()) return false;
            integral = false;
        }
        if (at_ != end_ && (*at_ == 'e' || *at_ == 'E')) {
            ++at_;
            if (at_ != end_ && (*at_ == '+' || *at_ == '-')) ++at_;
            if (!digits()) return false;
            integral = false;
        }
        if (integral) {
            if (negative) {
                std::int64_t integer = 0;
                if (std::from_chars(start, at_, integer).ec == std::errc()) return builder_.number_integer(integer);
            } else {
                std::uint64_t integer = 0;
                if (std::from_chars(start, at_, integer).ec == std::errc()) return builder_.number_unsigned(integer);
            }
        }
        const double rounded = parsedDouble(start);
        return std::isfinite(rounded) && builder_.number_float(rounded);
    }

    // The double the C library's reader rounds from the number text [start, at_) (infinite beyond range,
    // which the reader refuses).
    double parsedDouble(const char* start) {
        static const locale_t cLocale = newlocale(LC_ALL_MASK, "C", locale_t(nullptr));
        text_.assign(start, at_);
        return strtod_l(text_.c_str(), nullptr, cLocale);
    }

    const char* at_;
    const char* const end_;
    Builder& builder_;
    std::string text_;  // the string or number being read, reused
};

}  // namespace

std::optional<FreeJSONObject> parseFreeJSONObject(std::string_view text) {
    FreeJSONBuilder builder;
    if (!JSONTextReader(text, builder).read()) return std::nullopt;
    return builder.take();
}

}  // namespace kestrimo
