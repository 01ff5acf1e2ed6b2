#include "Platform/Foundation/JSON.h"
#include "Platform/Foundation/JSONEvents.h"

#include "Platform/Foundation/UTF8.h"

#include <algorithm>
#include <type_traits>
#include <utility>

namespace platform::foundation {

namespace {

// Builds the value as the library's own reader does, but refuses a container nested deeper than
// kMaxJSONDepth, so that code walking a parsed value may recurse without running out of stack.
class DepthLimitedBuilder {
public:
    DepthLimitedBuilder(JSON& result, bool allowExceptions) : builder_(result, allowExceptions) {}

    bool null() { return builder_.null(); }
    bool boolean(bool value) { return builder_.boolean(value); }
    bool number_integer(JSON::number_integer_t value) { return builder_.number_integer(value); }
    bool number_unsigned(JSON::number_unsigned_t value) { return builder_.number_unsigned(value); }
    bool number_float(JSON::number_float_t value, const JSON::string_t& text) {
        return builder_.number_float(value, text);
    }
    bool string(JSON::string_t& value) { return builder_.string(value); }
    bool binary(JSON::binary_t& value) { return builder_.binary(value); }
    bool key(JSON::string_t& value) { return builder_.key(value); }
    bool start_object(std::size_t size) { return enter() && builder_.start_object(size); }
    bool end_object() {
        --depth_;
        return builder_.end_object();
    }
    bool start_array(std::size_t size) { return enter() && builder_.start_array(size); }
    bool end_array() {
        --depth_;
        return builder_.end_array();
    }
    // A number too large for a double is text this reader refuses, so it is reported as a parse error too.
    template <class Exception>
    bool parse_error(std::size_t position, const std::string& token, const Exception& error) {
        if constexpr (std::is_same_v<Exception, JSON::out_of_range>) {
            const std::string message = "number overflow parsing '" + token + "'";
            return builder_.parse_error(position, token, JSON::parse_error::create(101, position, message, nullptr));
        } else {
            return builder_.parse_error(position, token, error);
        }
    }

private:
    bool enter() {
        if (++depth_ <= kMaxJSONDepth) return true;
        const std::string message = "nesting deeper than " + std::to_string(kMaxJSONDepth) + " levels";
        return builder_.parse_error(0, "", JSON::parse_error::create(101, 0, message, nullptr));
    }

    nlohmann::detail::json_sax_dom_parser<JSON> builder_;
    std::size_t depth_ = 0;
};

// JSON text holds no raw NUL byte, and the library's reader takes one for the end of the input: text with
// one is refused before it is read, so that a document followed by a NUL and more is not read as that
// document alone. The position (counted from 1) of the first NUL, or 0 for none.
std::size_t nulPosition(std::string_view text) {
    const auto at = text.find('\0');
    return at == std::string_view::npos ? 0 : at + 1;
}

// Parses strict JSON into `result`. Returns false for text that is not JSON or nests too deep, or throws
// JSON::parse_error then when `allowExceptions` is set.
bool parseInto(std::string_view text, JSON& result, bool allowExceptions) {
    if (const auto nul = nulPosition(text); nul != 0) {
        if (allowExceptions)
            throw JSON::parse_error::create(101, nul, "syntax error - a NUL byte in JSON text", nullptr);
        return false;
    }
    DepthLimitedBuilder builder(result, allowExceptions);
    return JSON::sax_parse(text.begin(), text.end(), &builder, JSON::input_format_t::json, /*strict=*/true,
                           /*ignore_comments=*/false);
}

// Accepts what DepthLimitedBuilder accepts, building nothing.
class DepthLimitedAcceptor {
public:
    bool null() { return true; }
    bool boolean(bool) { return true; }
    bool number_integer(JSON::number_integer_t) { return true; }
    bool number_unsigned(JSON::number_unsigned_t) { return true; }
    bool number_float(JSON::number_float_t, const JSON::string_t&) { return true; }
    bool string(JSON::string_t&) { return true; }
    bool binary(JSON::binary_t&) { return true; }
    bool key(JSON::string_t&) { return true; }
    bool start_object(std::size_t) { return ++depth_ <= kMaxJSONDepth; }
    bool end_object() {
        --depth_;
        return true;
    }
    bool start_array(std::size_t) { return ++depth_ <= kMaxJSONDepth; }
    bool end_array() {
        --depth_;
        return true;
    }
    template <class Exception>
    bool parse_error(std::size_t, const std::string&, const Exception&) {
        return false;
    }

private:
    std::size_t depth_ = 0;
};

// Hands the library's events to a JSONEventReader, with the nesting limit of DepthLimitedBuilder.
class EventForwarder {
public:
    explicit EventForwarder(JSONEventReader& reader) : reader_(reader) {}

    bool null() { return reader_.scalar(JSONEventReader::Scalar::null); }
    bool boolean(bool) { return reader_.scalar(JSONEventReader::Scalar::boolean); }
    bool number_integer(JSON::number_integer_t) { return reader_.scalar(JSONEventReader::Scalar::number); }
    bool number_unsigned(JSON::number_unsigned_t) { return reader_.scalar(JSONEventReader::Scalar::number); }
    bool number_float(JSON::number_float_t, const JSON::string_t&) {
        return reader_.scalar(JSONEventReader::Scalar::number);
    }
    bool string(JSON::string_t& value) { return reader_.string(value); }
    bool binary(JSON::binary_t&) { return false; }  // JSON text has none
    bool key(JSON::string_t& name) { return reader_.key(name); }
    bool start_object(std::size_t) { return ++depth_ <= kMaxJSONDepth && reader_.beginObject(); }
    bool end_object() {
        --depth_;
        return reader_.endObject();
    }
    bool start_array(std::size_t) { return ++depth_ <= kMaxJSONDepth && reader_.beginArray(); }
    bool end_array() {
        --depth_;
        return reader_.endArray();
    }
    template <class Exception>
    bool parse_error(std::size_t, const std::string&, const Exception&) {
        return false;
    }

private:
    JSONEventReader& reader_;
    std::size_t depth_ = 0;
};

}  // namespace

bool readJSONEvents(std::string_view text, JSONEventReader& reader) {
    if (nulPosition(text) != 0) return false;
    EventForwarder forwarder(reader);
    return JSON::sax_parse(text.begin(), text.end(), &forwarder, JSON::input_format_t::json, /*strict=*/true,
                           /*ignore_comments=*/false);
}

bool isJSON(std::string_view text) {
    if (nulPosition(text) != 0) return false;
    DepthLimitedAcceptor acceptor;
    return JSON::sax_parse(text.begin(), text.end(), &acceptor, JSON::input_format_t::json, /*strict=*/true,
                           /*ignore_comments=*/false);
}

std::optional<JSON> parseJSON(std::string_view text, bool requireContainer) {
    JSON value;
    if (!parseInto(text, value, /*allowExceptions=*/false)) return std::nullopt;
    if (requireContainer && !value.is_object() && !value.is_array()) return std::nullopt;
    return value;
}

JSON parseJSONOrThrow(std::string_view text) {
    JSON value;
    parseInto(text, value, /*allowExceptions=*/true);
    return value;
}

std::string toJSONString(const JSON& value) { return value.dump(-1, ' ', false, JSON::error_handler_t::replace); }

void JSONTextWriter::beforeValue() {
    if (afterKey_) {
        afterKey_ = false;
        return;
    }
    if (written_.empty()) return;
    if (written_.back() == '1') text_ += ',';
    written_.back() = '1';
}

void JSONTextWriter::beginObject() {
    beforeValue();
    text_ += '{';
    written_ += '0';
}

void JSONTextWriter::endObject() {
    text_ += '}';
    written_.pop_back();
}

void JSONTextWriter::beginArray() {
    beforeValue();
    text_ += '[';
    written_ += '0';
}

void JSONTextWriter::endArray() {
    text_ += ']';
    written_.pop_back();
}

void JSONTextWriter::key(std::string_view name) {
    stringValue(name);
    text_ += ':';
    afterKey_ = true;
}

void JSONTextWriter::value(const JSON& value) {
    beforeValue();
    text_ += toJSONString(value);
}

void JSONTextWriter::stringValue(std::string_view text) {
    beforeValue();
    // One pass: quotes and backslashes escaped, runs of non-ASCII bytes checked as they come. Control
    // characters and invalid sequences take the serializer's own escapes and replacements instead.
    const auto mark = text_.size();
    const auto bySerializer = [&] {
        text_.resize(mark);
        text_ += toJSONString(JSON(std::string(text)));
    };
    text_.reserve(mark + text.size() + 2);
    text_ += '"';
    std::size_t start = 0;
    for (std::size_t i = 0; i < text.size();) {
        const auto byte = static_cast<unsigned char>(text[i]);
        if (byte >= 0x80) {
            // A valid sequence is all bytes of 0x80 and above, so each such run must be valid on its own.
            auto end = i + 1;
            while (end < text.size() && static_cast<unsigned char>(text[end]) >= 0x80) ++end;
            if (!isValidUTF8(text.substr(i, end - i))) return bySerializer();
            i = end;
            continue;
        }
        if (byte < 0x20) return bySerializer();
        if (byte == '"' || byte == '\\') {
            text_.append(text, start, i - start);
            text_ += '\\';
            start = i;
        }
        ++i;
    }
    text_.append(text, start, text.size() - start);
    text_ += '"';
}

std::string JSONTextWriter::take() {
    written_.clear();
    afterKey_ = false;
    return std::exchange(text_, {});
}

std::optional<std::string> stringMember(const JSON& object, std::string_view key) {
    if (!object.is_object()) return std::nullopt;
    auto it = object.find(key);
    if (it == object.end() || !it->is_string()) return std::nullopt;
    return it->get<std::string>();
}

}  // namespace platform::foundation
