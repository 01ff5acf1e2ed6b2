/*
 * Decides a flag's value and converts flags to and from JSON. Source documents enter through
 * refreshed, which returns a new flag with updated source values; effectiveValue then computes its
 * answer from those stored values on each call, so nothing derived needs invalidating. Decoding
 * reports failures as FeatureFlagDecodingError, which the single-flag decoder turns into an empty
 * result.
 */
#include "Venhallow/FeatureFlag.h"

#include "Platform/Foundation/JSON.h"

#include <algorithm>

namespace venhallow {

using platform::foundation::JSON;

bool FeatureFlag::effectiveValue() const {
    if (developerOverride) return *developerOverride;
    // A missing algorithm takes the andValue branch, as custom does. With sources true and unset,
    // OR gives true, while the other branch is undecided and falls back to the default.
    auto combined = dataSourceAlgorithm == Algorithm::or_ ? orValue() : andValue();
    return combined.value_or(defaultValue);
}

std::optional<bool> FeatureFlag::orValue() const {
    if (dataSources.empty()) return std::nullopt;
    auto hasValue = [&](bool wanted) {
        // An unset optional equals neither true nor false, so sources without a value match
        // neither search.
        return std::any_of(dataSources.begin(), dataSources.end(),
                           [&](const DataSource& source) { return source.value == wanted; });
    };
    if (hasValue(true)) return true;
    if (hasValue(false)) return false;
    return std::nullopt;
}

std::optional<bool> FeatureFlag::andValue() const {
    if (dataSources.empty()) return std::nullopt;
    bool all = true;
    for (const auto& source : dataSources) {
        // An unset source outweighs a false one: false and unset together are undecided, not
        // false. The loop therefore has no early exit on false.
        if (!source.value) return std::nullopt;
        all = all && *source.value;
    }
    return all;
}

std::string FeatureFlag::description() const { return name + " = " + (effectiveValue() ? "true" : "false"); }

FeatureFlag FeatureFlag::refreshed(std::string_view sourceName, const JSON& json) const {
    FeatureFlag copy = *this;
    for (auto& source : copy.dataSources) {
        if (source.name != sourceName) continue;
        // Assigned only when the path resolves, so a document lacking the key does not erase the
        // last known value.
        if (auto value = DataSource::resolve(source.keyPathComponents(), json)) source.value = value;
    }
    return copy;
}

void to_json(JSON& json, const FeatureFlag& flag) {
    json = JSON::object();
    json["name"] = flag.name;
    json["scope"] = flag.scope;
    json["dataSources"] = flag.dataSources;
    json["defaultValue"] = flag.defaultValue;
    // Left out when unset, which decodes back to an unset algorithm.
    if (flag.dataSourceAlgorithm) json["dataSourceAlgorithm"] = rawValue(*flag.dataSourceAlgorithm);
    platform::foundation::encodeOptional(json, "developerOverride", flag.developerOverride);
}

FeatureFlag featureFlagFromJSON(const JSON& json) {
    try {
        if (!json.is_object()) throw FeatureFlagDecodingError("a flag is not a JSON object");
        const JSON& sourcesJSON = json.at("dataSources");
        if (!sourcesJSON.is_array()) throw FeatureFlagDecodingError("\"dataSources\" is not an array");
        std::vector<DataSource> sources;
        for (const auto& sourceJSON : sourcesJSON) {
            if (!sourceJSON.is_object()) throw FeatureFlagDecodingError("a data source is not a JSON object");
            sources.push_back(dataSourceFromJSON(sourceJSON));
        }
        std::optional<Algorithm> algorithm;
        if (auto raw = platform::foundation::decodeOptional<std::string>(json, "dataSourceAlgorithm")) {
            algorithm = algorithmFromRawValue(*raw);
            if (!algorithm) throw FeatureFlagDecodingError("unknown data source algorithm \"" + *raw + "\"");
        }
        return FeatureFlag(json.at("name").get<std::string>(), json.at("scope").get<std::string>(), std::move(sources),
                           json.at("defaultValue").get<bool>(), algorithm,
                           platform::foundation::decodeOptional<bool>(json, "developerOverride"));
    } catch (const JSON::exception& error) {
        // Missing members and wrong types surface as JSON exceptions and are rethrown as the
        // decoding error. The decoding errors thrown above are not JSON exceptions, so they pass
        // through with their own text.
        throw FeatureFlagDecodingError(error.what());
    }
}

std::vector<FeatureFlag> decodeFeatureFlags(std::string_view text) {
    auto json = platform::foundation::parseJSON(text);
    if (!json) throw FeatureFlagDecodingError("the document is not JSON");
    if (!json->is_array()) throw FeatureFlagDecodingError("the document is not a JSON array");
    std::vector<FeatureFlag> flags;
    flags.reserve(json->size());
    // One bad flag throws out of the loop and discards those already decoded.
    for (const auto& flagJSON : *json) flags.push_back(featureFlagFromJSON(flagJSON));
    return flags;
}

std::optional<FeatureFlag> decodeFeatureFlag(std::string_view text) {
    auto json = platform::foundation::parseJSON(text);
    if (!json) return std::nullopt;
    try {
        return featureFlagFromJSON(*json);
    } catch (const FeatureFlagDecodingError&) {
        return std::nullopt;
    }
}

std::string encodeFeatureFlag(const FeatureFlag& flag) { return platform::foundation::toJSONString(JSON(flag)); }

}  // namespace venhallow
