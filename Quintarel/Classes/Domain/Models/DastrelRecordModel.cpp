/*
 * Reads a record from the adapter's answer into the model and converts the model to and from its
 * own JSON. DastrelRecordModel::parse checks the record's shape and hands its fields to
 * Fields::parse, which resolves up to two input fields through Name::parse; that looks up the raw
 * value and passes it through htmlPlainText. A display value that cannot be found becomes an empty
 * text, whereas a record without its type, id or fields gives no model. The model's own JSON is
 * read strictly: a missing key throws.
 */
#include "Quintarel/Classes/Domain/Models/DastrelRecordModel.h"

#include "Platform/Foundation/JSON.h"
#include "Quintarel/Classes/Domain/Models/HTMLPlainText.h"

namespace quintarel {

namespace {

using platform::foundation::JSON;

// Splits at the dots and drops empty pieces: "Owner..Alias" gives "Owner" and "Alias", while ""
// and "." give none.
std::vector<std::string> nonEmptyPieces(const std::string& inputField) {
    std::vector<std::string> pieces;
    std::size_t start = 0;
    while (start <= inputField.size()) {
        // Without a further dot, find returns npos and min turns it into the text's size, so the
        // last piece is cut like the others. For "Name", dot is 4 and start becomes 5, which ends
        // the loop.
        const std::size_t dot = std::min(inputField.find('.', start), inputField.size());
        if (dot > start) pieces.push_back(inputField.substr(start, dot - start));
        start = dot + 1;
    }
    return pieces;
}

// The related record's "fields" object under a relationship member, or nothing.
const JSON* relatedFields(const JSON& fields, const std::string& relationship) {
    auto member = fields.find(relationship);
    if (member == fields.end() || !member->is_object()) return nullptr;
    auto value = member->find("value");
    if (value == member->end() || !value->is_object()) return nullptr;
    auto related = value->find("fields");
    if (related == value->end() || !related->is_object()) return nullptr;
    // Points into the caller's JSON without a copy, so it is valid only while that JSON lives
    // unchanged.
    return &*related;
}

}  // namespace

DastrelRecordModel::Name DastrelRecordModel::Name::parse(const JSON& fields, const std::string& inputField) {
    const std::vector<std::string> pieces = nonEmptyPieces(inputField);
    const JSON* owner = &fields;
    std::string fieldName = inputField;
    if (pieces.size() >= 2) {
        owner = relatedFields(fields, pieces[0]);
        if (!owner) return {};
        fieldName = pieces[1];
    }
    if (!owner->is_object()) return {};
    auto member = owner->find(fieldName);
    if (member == owner->end() || !member->is_object()) return {};
    const std::optional<std::string> text = platform::foundation::stringMember(*member, "value");
    if (!text) return {};
    // htmlPlainText gives nothing for an empty or unparsable value; the raw text then stands in.
    return Name{htmlPlainText(*text).value_or(*text)};
}

DastrelRecordModel::Fields DastrelRecordModel::Fields::parse(const JSON& fields,
                                                             const std::vector<std::string>& inputFields) {
    Fields result;
    if (!inputFields.empty()) result.name = Name::parse(fields, inputFields[0]);
    if (inputFields.size() > 1) result.subTitle = Name::parse(fields, inputFields[1]);
    return result;
}

std::optional<DastrelRecordModel> DastrelRecordModel::parse(const JSON& record,
                                                            const std::vector<std::string>& inputFields) {
    if (!record.is_object()) return std::nullopt;
    const std::optional<std::string> apiName = platform::foundation::stringMember(record, "apiName");
    const std::optional<std::string> id = platform::foundation::stringMember(record, "id");
    auto fields = record.find("fields");
    if (!apiName || !id || fields == record.end() || !fields->is_object()) return std::nullopt;
    // Members are initialised by position, so this order must follow the declaration; swapping the
    // type and the id, both strings, would still compile.
    return DastrelRecordModel{*apiName, Fields::parse(*fields, inputFields), *id,
                              platform::foundation::stringMember(record, "systemModstamp").value_or("")};
}

void to_json(JSON& json, const DastrelRecordModel::Name& value) { json = JSON{{"value", value.value}}; }

void from_json(const JSON& json, DastrelRecordModel::Name& value) {
    value.value = json.at("value").get<std::string>();
}

void to_json(JSON& json, const DastrelRecordModel::Fields& value) {
    json = JSON{{"name", value.name}, {"subTitle", value.subTitle}};
}

void from_json(const JSON& json, DastrelRecordModel::Fields& value) {
    value.name = json.at("name").get<DastrelRecordModel::Name>();
    value.subTitle = json.at("subTitle").get<DastrelRecordModel::Name>();
}

void to_json(JSON& json, const DastrelRecordModel& value) {
    json = JSON{{"apiName", value.apiName}, {"fields", value.fields}, {"id", value.id},
                {"systemModstamp", value.systemModstamp}};
}

void from_json(const JSON& json, DastrelRecordModel& value) {
    value.apiName = json.at("apiName").get<std::string>();
    value.fields = json.at("fields").get<DastrelRecordModel::Fields>();
    value.id = json.at("id").get<std::string>();
    value.systemModstamp = json.at("systemModstamp").get<std::string>();
}

}  // namespace quintarel
