/*
 * Reads typed values from a property object. Each reader finds the key through member() and then
 * asks the value for one kind, so a missing key and a wrong kind give the same empty result.
 */
#include "Ravensel/Utilities/NodeProperties.h"

namespace ravensel {

namespace {

// Returns a pointer into `properties`, or null for a missing key; it stays valid only while that
// object keeps the entry.
const kestrimo::FreeJSONValue* member(const kestrimo::FreeJSONObject& properties, std::string_view key) {
    const auto found = properties.find(std::string(key));
    return found == properties.end() ? nullptr : &found->second;
}

}  // namespace

std::optional<std::string> textProperty(const kestrimo::FreeJSONObject& properties, std::string_view key) {
    const auto* value = member(properties, key);
    if (value == nullptr || value->stringValue() == nullptr) return std::nullopt;
    return *value->stringValue();
}

std::optional<std::int64_t> integerProperty(const kestrimo::FreeJSONObject& properties, std::string_view key) {
    const auto* value = member(properties, key);
    return value == nullptr ? std::nullopt : value->intValue();
}

std::optional<std::map<std::string, std::string>> textMapProperty(const kestrimo::FreeJSONObject& properties,
                                                                  std::string_view key) {
    const auto* value = member(properties, key);
    if (value == nullptr || value->objectValue() == nullptr) return std::nullopt;
    std::map<std::string, std::string> texts;
    for (const auto& [name, entry] : *value->objectValue()) {
        // One member that is not text discards the texts gathered so far: {"a": "x", "b": 1} gives
        // nothing, while an empty object gives an empty map.
        if (entry.stringValue() == nullptr) return std::nullopt;
        texts.emplace(name, *entry.stringValue());
    }
    return texts;
}

std::optional<bool> booleanProperty(const kestrimo::FreeJSONObject& properties, std::string_view key) {
    const auto* value = member(properties, key);
    return value == nullptr ? std::nullopt : value->boolValue();
}

}  // namespace ravensel
