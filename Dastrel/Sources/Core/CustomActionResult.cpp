/*
 * Converts external-action results to and from JSON. One table for each enum pairs its values with
 * their wire text and serves both directions, so encoding and decoding cannot drift apart. The
 * struct converters build on the enum converters: a result encodes its type, then its optional
 * error, which encodes its own type and message.
 */
#include "Dastrel/Sources/Core/CustomActionResult.h"

#include "Dastrel/Sources/Core/RawValueCoding.h"
#include "Platform/Foundation/JSON.h"

namespace dastrel {

using platform::foundation::JSON;

namespace {

// A new enumerator needs a row here, since encoding, parsing and decoding all look it up in this
// table.
constexpr std::pair<CustomActionResultType, const char*> kResultTypes[] = {
    {CustomActionResultType::success, "SUCCESS"},
    {CustomActionResultType::failure, "FAILURE"},
};

constexpr std::pair<CustomActionErrorType, const char*> kErrorTypes[] = {
    {CustomActionErrorType::networkError, "NETWORK_ERROR"},
    {CustomActionErrorType::clientError, "CLIENT_ERROR"},
};

}  // namespace

std::string toRawValue(CustomActionResultType value) { return rawvalue::text(kResultTypes, value); }
std::optional<CustomActionResultType> customActionResultTypeFromRawValue(std::string_view text) {
    return rawvalue::parse(kResultTypes, text);
}
std::string toRawValue(CustomActionErrorType value) { return rawvalue::text(kErrorTypes, value); }
std::optional<CustomActionErrorType> customActionErrorTypeFromRawValue(std::string_view text) {
    return rawvalue::parse(kErrorTypes, text);
}

void to_json(JSON& json, CustomActionResultType value) { json = toRawValue(value); }
void from_json(const JSON& json, CustomActionResultType& value) { value = rawvalue::decode(kResultTypes, json); }
void to_json(JSON& json, CustomActionErrorType value) { json = toRawValue(value); }
void from_json(const JSON& json, CustomActionErrorType& value) { value = rawvalue::decode(kErrorTypes, json); }

void to_json(JSON& json, const CustomActionError& error) {
    json = JSON::object();
    // Assigning the enum picks the to_json overload above, so the text from the table is stored,
    // not a number.
    json["type"] = error.type;
    json["message"] = error.message;
}

void from_json(const JSON& json, CustomActionError& error) {
    // Both keys are required, and at() throws if one is missing. The fields are filled in place,
    // so a failure on "message" leaves the new type already set.
    error.type = json.at("type").get<CustomActionErrorType>();
    error.message = json.at("message").get<std::string>();
}

void to_json(JSON& json, const CustomActionResult& result) {
    json = JSON::object();
    json["type"] = result.type;
    platform::foundation::encodeOptional(json, "error", result.error);
}

void from_json(const JSON& json, CustomActionResult& result) {
    result.type = json.at("type").get<CustomActionResultType>();
    // Read whatever the type says: nothing here checks that a failure carries an error or that a
    // success has none.
    result.error = platform::foundation::decodeOptional<CustomActionError>(json, "error");
}

}  // namespace dastrel
