/*
 * Reads a form description from JSON and turns it into the parts of a multipart body. Decoding
 * tries each entry as text, then as a file, and sorts it into one of two lists; fields then walks
 * the text list before the file list. The binary store is consulted only in that second step, so a
 * body that decoded well can still fail there.
 */
#include "Dastrel/Sources/CumulexPluginDastrel/NetworkAdapter/MultiPartBody.h"

#include "Platform/Foundation/JSON.h"

namespace dastrel {

using platform::foundation::JSON;

namespace {

std::string requiredText(const JSON& object, const char* key) { return object.at(key).get<std::string>(); }

// A mismatch comes back as nullopt, not as an exception, so that decode can go on to try the file
// shape. An entry whose value is an object ends up here, because get<std::string> throws on it.
std::optional<MultipartStringField> decodeStringField(const JSON& entry) {
    try {
        return MultipartStringField{requiredText(entry, "name"), requiredText(entry, "value")};
    } catch (const JSON::exception&) {
        return std::nullopt;
    }
}

std::optional<MultipartDataField> decodeDataField(const JSON& entry) {
    try {
        // If value is neither text nor an object, say 5, the lookup of "handle" in it throws a
        // type error, which is caught below like a missing key.
        const auto& value = entry.at("value");
        return MultipartDataField{requiredText(entry, "name"),
                                  MultipartFileHandle{requiredText(value, "handle"), requiredText(value, "name"),
                                                      requiredText(value, "type")}};
    } catch (const JSON::exception&) {
        return std::nullopt;
    }
}

}  // namespace

std::string FormFieldError::description() const { return "No cached data for a form file"; }

MultiPartBody MultiPartBody::decode(const JSON& json) {
    const auto& entries = json.at("namedEntries");
    if (!entries.is_array()) throw JSON::type_error::create(302, "\"namedEntries\" must be an array", &json);
    MultiPartBody body;
    for (const auto& entry : entries) {
        if (auto text = decodeStringField(entry)) {
            body.stringFields.push_back(std::move(*text));
        } else if (auto file = decodeDataField(entry)) {
            body.dataFields.push_back(std::move(*file));
        } else {
            // One bad entry rejects the whole form; what was read before it is dropped with the
            // local body.
            throw JSON::other_error::create(501, "Unable to decode body field", &json);
        }
    }
    return body;
}

std::vector<MultipartFormField> MultiPartBody::fields(BinaryStore& binaryStore) const {
    std::vector<MultipartFormField> fields;
    for (const auto& field : stringFields) fields.push_back(MultipartFormField::text(field.name, field.value));
    for (const auto& field : dataFields) {
        auto bytes = binaryStore.cachedBinary(field.value.handle);
        if (!bytes) throw FormFieldError(FormFieldError::Code::noCachedData);
        fields.push_back(MultipartFormField::data(field.name, std::move(*bytes), field.value.name, field.value.type));
    }
    return fields;
}

}  // namespace dastrel
