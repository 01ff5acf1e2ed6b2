/*
 * Converts scan options to and from JSON. Decoding passes each key to a typed reader with three
 * outcomes: no value for a missing or null key, the value when the type fits, and
 * std::invalid_argument naming the key otherwise. The enumerations travel as text through two
 * tables that serve both directions.
 */
#include "CumulexPluginDocumentScanner/DocumentScannerOptions.h"

#include "Platform/Foundation/JSON.h"

#include <array>
#include <stdexcept>

namespace cumulexplugindocumentscanner {

namespace {

using platform::foundation::JSON;

// In the order of DocumentScannerSource, since rawValue indexes it by the enum's value and
// enumeration casts the index back.
constexpr std::array<const char*, 3> kSources = {"INPUT_IMAGE", "PHOTO_LIBRARY", "DEVICE_CAMERA"};
// Tied to the order of Script in the same way: "KOREAN" is at index 3, and Script::KOREAN has the
// value 3.
constexpr std::array<const char*, 5> kScripts = {"CHINESE", "DEVANAGARI", "JAPANESE", "KOREAN", "LATIN"};

// The member under `key`; none when it is missing or null.
const JSON* presentMember(const JSON& json, const char* key) {
    // Needs a JSON object, which from_json has made sure of. The returned pointer leads into
    // `json` and is valid only as long as that value lives unchanged.
    auto found = json.find(key);
    return found == json.end() || found->is_null() ? nullptr : &*found;
}

// Being noreturn, it lets the readers go on to use the member right after the type check.
[[noreturn]] void wrongType(const char* key, const char* expected) {
    throw std::invalid_argument(std::string("The option \"") + key + "\" must be " + expected + ".");
}

std::optional<std::string> optionalText(const JSON& json, const char* key) {
    const JSON* member = presentMember(json, key);
    if (!member) return std::nullopt;
    if (!member->is_string()) wrongType(key, "a string");
    return member->get<std::string>();
}

// Compares the text exactly, case included: "LATIN" matches index 4 and becomes Script::LATIN,
// while "latin" runs through the loop and throws.
template <class E, std::size_t N>
std::optional<E> enumeration(const JSON& json, const char* key, const std::array<const char*, N>& names) {
    auto name = optionalText(json, key);
    if (!name) return std::nullopt;
    for (std::size_t i = 0; i < N; ++i) {
        if (*name == names[i]) return static_cast<E>(i);
    }
    throw std::invalid_argument(std::string("The option \"") + key + "\" has no case \"" + *name + "\".");
}

std::optional<bool> optionalFlag(const JSON& json, const char* key) {
    const JSON* member = presentMember(json, key);
    if (!member) return std::nullopt;
    // Nothing is converted: the number 1 and the text "true" are both refused.
    if (!member->is_boolean()) wrongType(key, "a boolean");
    return member->get<bool>();
}

// One element of another type fails the whole list, so ["abc", 2] throws. An empty array gives a
// present but empty list, which differs from an absent one.
std::optional<std::vector<std::string>> optionalTexts(const JSON& json, const char* key) {
    const JSON* member = presentMember(json, key);
    if (!member) return std::nullopt;
    if (!member->is_array()) wrongType(key, "a list of strings");
    std::vector<std::string> values;
    for (const auto& element : *member) {
        if (!element.is_string()) wrongType(key, "a list of strings");
        values.push_back(element.get<std::string>());
    }
    return values;
}

}  // namespace

std::string rawValue(DocumentScannerSource source) { return kSources[static_cast<std::size_t>(source)]; }
std::string rawValue(Script script) { return kScripts[static_cast<std::size_t>(script)]; }

void to_json(JSON& json, const DocumentScannerOptions& options) {
    // Starting from an object makes options without any field encode as {} and not as null.
    json = JSON::object();
    platform::foundation::encodeOptional(json, "permissionRationaleText", options.permissionRationaleText);
    if (options.imageSource) json["imageSource"] = rawValue(*options.imageSource);
    if (options.scriptHint) json["scriptHint"] = rawValue(*options.scriptHint);
    platform::foundation::encodeOptional(json, "returnImageBytes", options.returnImageBytes);
    platform::foundation::encodeOptional(json, "inputImageBytes", options.inputImageBytes);
}

void from_json(const JSON& json, DocumentScannerOptions& options) {
    if (!json.is_object()) throw std::invalid_argument("The scan options must be a JSON object.");
    DocumentScannerOptions decoded;
    decoded.permissionRationaleText = optionalText(json, "permissionRationaleText");
    decoded.imageSource = enumeration<DocumentScannerSource>(json, "imageSource", kSources);
    decoded.scriptHint = enumeration<Script>(json, "scriptHint", kScripts);
    decoded.returnImageBytes = optionalFlag(json, "returnImageBytes");
    decoded.inputImageBytes = optionalTexts(json, "inputImageBytes");
    // Assigned last, so a reader that throws halfway leaves the caller's `options` untouched.
    options = std::move(decoded);
}

}  // namespace cumulexplugindocumentscanner
