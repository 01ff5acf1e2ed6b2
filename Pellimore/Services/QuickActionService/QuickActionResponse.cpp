/*
 * Converts a query row to and from JSON, where keys and member names differ: "ApiName" fills
 * `name`, for example. Required keys are read with at(), which throws when they are missing, while
 * the two icon sizes go through a stricter integer reader.
 */
#include "Pellimore/Services/QuickActionService/QuickActionResponse.h"

#include "Platform/Foundation/JSON.h"

#include <stdexcept>

namespace pellimore {

using platform::foundation::decodeOptional;
using platform::foundation::encodeOptional;
using platform::foundation::JSON;

namespace {

// An optional whole number: a JSON number with a fractional part is refused rather than truncated.
std::optional<std::int64_t> decodeOptionalInteger(const JSON& json, const char* key) {
    auto it = json.find(key);
    if (it == json.end() || it->is_null()) return std::nullopt;
    // A size written as 24.0 arrives as a float although it is whole, so floats are examined
    // instead of being refused outright.
    if (it->is_number_float()) {
        double value = it->get<double>();
        auto whole = static_cast<std::int64_t>(value);
        // The round trip exposes a fraction: 24.0 becomes 24 and compares equal, while 24.5
        // becomes 24 and differs, so it throws.
        if (static_cast<double>(whole) != value) {
            throw JSON::type_error::create(302, std::string("type must be an integer for key ") + key, nullptr);
        }
        return whole;
    }
    // Text, booleans, arrays and objects stop here, with the library's own exception type, so
    // callers can catch this together with failures of at() and get().
    if (!it->is_number_integer()) {
        throw JSON::type_error::create(302, std::string("type must be an integer for key ") + key, nullptr);
    }
    return it->get<std::int64_t>();
}

}  // namespace

void from_json(const JSON& json, QuickActionResponse& row) {
    row.name = json.at("ApiName").get<std::string>();
    row.label = json.at("Label").get<std::string>();
    row.type = json.at("Type").get<std::string>();
    row.iconURL = decodeOptional<std::string>(json, "IconUrl");
    row.primaryColor = decodeOptional<std::string>(json, "PrimaryColor");
    row.subType = decodeOptional<std::string>(json, "Subtype");
    row.iconWidth = decodeOptionalInteger(json, "IconWidth");
    row.iconHeight = decodeOptionalInteger(json, "IconHeight");
}

// Sizes are stored as integers, so a width read as 24.0 is written back as 24.
void to_json(JSON& json, const QuickActionResponse& row) {
    json = JSON::object();
    json["ApiName"] = row.name;
    json["Label"] = row.label;
    json["Type"] = row.type;
    encodeOptional(json, "IconUrl", row.iconURL);
    encodeOptional(json, "PrimaryColor", row.primaryColor);
    encodeOptional(json, "Subtype", row.subType);
    encodeOptional(json, "IconWidth", row.iconWidth);
    encodeOptional(json, "IconHeight", row.iconHeight);
}

}  // namespace pellimore
