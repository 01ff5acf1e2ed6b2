// A feature flag: its name and scope, a default value, the data sources that may decide it at run time,
// how they combine, and an optional developer override.
//
// Effective value: the override when present; else the combined data-source value (`orValue` for the
// "OR" algorithm, `andValue` otherwise) when that is decided; else the default. Two flags are equal when
// their names are equal, whatever their other fields hold, and hash by name.
//
// JSON form (the flags document is an array of these; the manager's cache entries use the same form):
// {"name", "scope", "dataSources": [...], "defaultValue", "dataSourceAlgorithm"?, "developerOverride"?}.
//
// Thread safety: a value type.
#pragma once

#include "Platform/Foundation/Error.h"
#include "Platform/Foundation/JSONFwd.h"
#include "Venhallow/Algorithm.h"
#include "Venhallow/DataSource.h"
#include "Venhallow/Export.h"

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace venhallow {

struct VENHALLOW_EXPORT FeatureFlag {
    FeatureFlag(std::string name, std::string scope, std::vector<DataSource> dataSources, bool defaultValue,
                std::optional<Algorithm> dataSourceAlgorithm, std::optional<bool> developerOverride)
        : name(std::move(name)),
          scope(std::move(scope)),
          dataSources(std::move(dataSources)),
          defaultValue(defaultValue),
          dataSourceAlgorithm(dataSourceAlgorithm),
          developerOverride(developerOverride) {}

    bool effectiveValue() const;
    // True when any data source reads true, else false when any reads false; nothing when no data
    // source has a value or there are none.
    std::optional<bool> orValue() const;
    // Nothing when there are no data sources or any of them has no value; else whether all read true.
    std::optional<bool> andValue() const;
    // "<name> = true" or "<name> = false" (the effective value).
    std::string description() const;

    // A copy whose data sources named `sourceName` are read afresh from `json`; a data source whose key
    // path is undecided there keeps its earlier value.
    FeatureFlag refreshed(std::string_view sourceName, const platform::foundation::JSON& json) const;

    bool operator==(const FeatureFlag& other) const { return name == other.name; }

    std::string name;
    std::string scope;
    std::vector<DataSource> dataSources;
    bool defaultValue;
    std::optional<Algorithm> dataSourceAlgorithm;
    std::optional<bool> developerOverride;
};

// The error of a flags document or cache entry that does not decode as flags.
class VENHALLOW_EXPORT FeatureFlagDecodingError : public platform::foundation::Error {
public:
    explicit FeatureFlagDecodingError(std::string reason) : reason_(std::move(reason)) {}
    std::string description() const override { return "The feature flags could not be decoded: " + reason_; }

private:
    std::string reason_;
};

// Decodes a flags document (a JSON array of flags). Throws FeatureFlagDecodingError when the text is not
// JSON, is not an array, or any flag lacks a required member, has a member of the wrong type or names an
// unknown algorithm; there is no partial result.
VENHALLOW_EXPORT std::vector<FeatureFlag> decodeFeatureFlags(std::string_view text);
// Decodes one flag object; nothing when it does not decode.
VENHALLOW_EXPORT std::optional<FeatureFlag> decodeFeatureFlag(std::string_view text);
// The flag's JSON object as compact text.
VENHALLOW_EXPORT std::string encodeFeatureFlag(const FeatureFlag& flag);

VENHALLOW_EXPORT void to_json(platform::foundation::JSON& json, const FeatureFlag& flag);
// Throws FeatureFlagDecodingError when the value does not decode as a flag (see decodeFeatureFlags).
VENHALLOW_EXPORT FeatureFlag featureFlagFromJSON(const platform::foundation::JSON& json);

}  // namespace venhallow

template <>
struct VENHALLOW_EXPORT std::hash<venhallow::FeatureFlag> {
    std::size_t operator()(const venhallow::FeatureFlag& flag) const noexcept {
        return std::hash<std::string>{}(flag.name);
    }
};
