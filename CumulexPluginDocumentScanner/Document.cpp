/*
 * Encodes the records of a scan as JSON and decodes them field by field. Both directions follow
 * the nesting: a document's blocks are converted through the TextBlock overloads, their lines
 * through the TextLine ones, and so on down to frames and points. The readers at the top look a
 * field up, check its type and name it in the exception. Decoders build a separate record and
 * assign it last, so an exception leaves the caller's record as it was.
 */
#include "CumulexPluginDocumentScanner/Document.h"

#include "Platform/Foundation/JSON.h"
#include "Platform/Foundation/JSONInteger.h"

#include <stdexcept>

namespace cumulexplugindocumentscanner {

namespace {

using platform::foundation::JSON;

// Returns a reference into json, so json must outlive its use. A field that is present but null is
// found here and is left to the caller's type check.
const JSON& member(const JSON& json, const char* key) {
    if (!json.is_object()) throw std::invalid_argument("A document record must be a JSON object.");
    auto found = json.find(key);
    if (found == json.end()) throw std::invalid_argument(std::string("The field \"") + key + "\" is missing.");
    return *found;
}

std::int64_t integer(const JSON& json, const char* key) {
    auto value = platform::foundation::integerValue<std::int64_t>(member(json, key));
    if (!value) throw std::invalid_argument(std::string("The field \"") + key + "\" must be an integer.");
    return *value;
}

std::string text(const JSON& json, const char* key) {
    const JSON& value = member(json, key);
    if (!value.is_string()) throw std::invalid_argument(std::string("The field \"") + key + "\" must be a string.");
    return value.get<std::string>();
}

template <class T>
std::vector<T> list(const JSON& json, const char* key) {
    const JSON& value = member(json, key);
    if (!value.is_array()) throw std::invalid_argument(std::string("The field \"") + key + "\" must be a list.");
    std::vector<T> values;
    // Each element goes through the conversion for T, so an error inside one names the inner field
    // and not this list: a line without a text reports "text", not "lines".
    for (const auto& element : value) values.push_back(element.get<T>());
    return values;
}

std::vector<std::string> texts(const JSON& json, const char* key) {
    // The elements are fetched as raw JSON first, so that a wrong type is reported below with the
    // field's name instead of by the JSON library.
    auto values = list<JSON>(json, key);
    std::vector<std::string> strings;
    for (const auto& value : values) {
        if (!value.is_string()) throw std::invalid_argument(std::string("The field \"") + key + "\" must hold strings.");
        strings.push_back(value.get<std::string>());
    }
    return strings;
}

// The four fields every text item has.
template <class Item>
void encodeItem(JSON& json, const Item& item) {
    json = JSON{{"text", item.text},
                {"frame", item.frame},
                {"cornerPoints", item.cornerPoints},
                {"recognizedLangCodes", item.recognizedLangCodes}};
}

template <class Item>
void decodeItem(const JSON& json, Item& item) {
    item.text = text(json, "text");
    item.frame = member(json, "frame").get<Frame>();
    item.cornerPoints = list<Point>(json, "cornerPoints");
    item.recognizedLangCodes = texts(json, "recognizedLangCodes");
}

}  // namespace

void to_json(JSON& json, const Frame& frame) {
    json = JSON{{"x", frame.x}, {"y", frame.y}, {"width", frame.width}, {"height", frame.height}};
}

void from_json(const JSON& json, Frame& frame) {
    frame = Frame{integer(json, "x"), integer(json, "y"), integer(json, "width"), integer(json, "height")};
}

void to_json(JSON& json, const Point& point) { json = JSON{{"x", point.x}, {"y", point.y}}; }

void from_json(const JSON& json, Point& point) { point = Point{integer(json, "x"), integer(json, "y")}; }

void to_json(JSON& json, const TextElement& element) { encodeItem(json, element); }

void from_json(const JSON& json, TextElement& element) {
    TextElement decoded;
    decodeItem(json, decoded);
    element = std::move(decoded);
}

void to_json(JSON& json, const TextLine& line) {
    // Must come first, because encodeItem replaces the whole JSON value and would drop an
    // "elements" field set before it.
    encodeItem(json, line);
    json["elements"] = line.elements;
}

void from_json(const JSON& json, TextLine& line) {
    TextLine decoded;
    decodeItem(json, decoded);
    decoded.elements = list<TextElement>(json, "elements");
    line = std::move(decoded);
}

void to_json(JSON& json, const TextBlock& block) {
    encodeItem(json, block);
    json["lines"] = block.lines;
}

void from_json(const JSON& json, TextBlock& block) {
    TextBlock decoded;
    decodeItem(json, decoded);
    decoded.lines = list<TextLine>(json, "lines");
    block = std::move(decoded);
}

void to_json(JSON& json, const Document& document) {
    json = JSON{{"text", document.text}, {"blocks", document.blocks}};
    platform::foundation::encodeOptional(json, "imageBytes", document.imageBytes);
}

void from_json(const JSON& json, Document& document) {
    Document decoded;
    // An absent field and an explicit null both become null here and leave imageBytes without a
    // value. The contains test is needed because operator[] on a const JSON must not be given a
    // missing key. The conditional yields a temporary copy, which the reference keeps alive. A
    // value that is no object also passes as null, and text() below rejects it.
    const JSON& imageBytes = json.is_object() && json.contains("imageBytes") ? json["imageBytes"] : JSON();
    if (!imageBytes.is_null() && !imageBytes.is_string()) {
        throw std::invalid_argument("The field \"imageBytes\" must be a string.");
    }
    if (imageBytes.is_string()) decoded.imageBytes = imageBytes.get<std::string>();
    decoded.text = text(json, "text");
    decoded.blocks = list<TextBlock>(json, "blocks");
    document = std::move(decoded);
}

}  // namespace cumulexplugindocumentscanner
