// The host's quick action of an object type (not the extension SDK's destination of that name): id (the
// describe list's "actionEnumOrId"), label, API name, and the object type it was fetched for. Identified
// by `id`, the store's external id. JSON: exactly "id", "label", "name", "objectType", all required.
//
// parseQuickActionJson reads the describe list of "v58.0/kobjects/<type>/quickActions": it keeps, in
// order, the objects whose "type", "actionEnumOrId", "label" and "name" are texts, whose "urls" is an
// object of texts with a "describe" containing "/kobjects/", and whose type is "VelmoraWebComponent".
//
// Thread safety: value type and pure functions (parse errors are logged through AppLogger).
#pragma once

#include "Platform/Foundation/JSONFwd.h"
#include "Tarvelle/Export.h"

#include <string>
#include <vector>

namespace tarvelle {

struct TARVELLE_EXPORT QuickAction {
    static constexpr const char* JSON_TYPE = "type";
    static constexpr const char* JSON_ACTIONORENUMID = "actionEnumOrId";
    static constexpr const char* JSON_LABEL = "label";
    static constexpr const char* JSON_NAME = "name";
    static constexpr const char* JSON_URLS = "urls";
    static constexpr const char* JSON_DESCRIBE_URL = "describe";
    static constexpr const char* DESCRIBE_URL_KOBJECT_PATTERN = "/kobjects/";
    static constexpr const char* SQL_LABEL_SORT_FIELD = "labelLower";
    static constexpr const char* kWebComponentType = "VelmoraWebComponent";
    static constexpr const char* kLogType = "Tarvelle/QuickAction";

    std::string id;
    std::string label;
    std::string name;
    std::string objectType;

    bool operator==(const QuickAction&) const = default;
    std::string description() const;

    // The kept actions of `data` with `objectType`. Throws the reader's error for text that is not JSON
    // or nests deeper than kMaxJSONDepth, and ContentDecodingError (logged "Could not parse quick action
    // json") when it is not an array.
    static std::vector<QuickAction> parseQuickActionJson(const std::string& data, const std::string& objectType);
};

TARVELLE_EXPORT void to_json(platform::foundation::JSON& json, const QuickAction& action);
TARVELLE_EXPORT void from_json(const platform::foundation::JSON& json, QuickAction& action);

}  // namespace tarvelle

template <>
struct std::hash<tarvelle::QuickAction> {
    std::size_t operator()(const tarvelle::QuickAction& action) const noexcept;
};
