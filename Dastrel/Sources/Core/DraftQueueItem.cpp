/*
 * Codes one queued edit and its upload error as JSON, with the enumerations going through text
 * tables. Decoding an item pulls in the status, operation type and error decoders defined here, so
 * a failure in a nested part fails the whole item. The two readers, for the error's body and the
 * target's API name, report unusable or absent data as an empty result.
 */
#include "Dastrel/Sources/Core/DraftQueueItem.h"

#include "Dastrel/Sources/Core/RawValueCoding.h"
#include "Platform/Foundation/JSON.h"
#include "Platform/Foundation/JSONInteger.h"

namespace dastrel {

using platform::foundation::JSON;

namespace {

// These texts are the wire form, so changing one breaks decoding of items coded with the old text.
// A status without a row would be encoded as "pending".
constexpr std::pair<DraftActionStatus, const char*> kStatuses[] = {
    {DraftActionStatus::pending, "pending"},
    {DraftActionStatus::uploading, "uploading"},
    {DraftActionStatus::error, "error"},
    {DraftActionStatus::completed, "completed"},
};

// The enumerator delete_ carries an underscore because delete is a C++ keyword; its text is plain
// "delete".
constexpr std::pair<DraftActionOperationType, const char*> kActionOperationTypes[] = {
    {DraftActionOperationType::create, "create"},
    {DraftActionOperationType::update, "update"},
    {DraftActionOperationType::delete_, "delete"},
    {DraftActionOperationType::custom, "custom"},
};

}  // namespace

std::string toRawValue(DraftActionStatus value) { return rawvalue::text(kStatuses, value); }
std::optional<DraftActionStatus> draftActionStatusFromRawValue(std::string_view text) {
    return rawvalue::parse(kStatuses, text);
}
std::string toRawValue(DraftActionOperationType value) { return rawvalue::text(kActionOperationTypes, value); }
std::optional<DraftActionOperationType> draftActionOperationTypeFromRawValue(std::string_view text) {
    return rawvalue::parse(kActionOperationTypes, text);
}

void to_json(JSON& json, DraftActionStatus value) { json = toRawValue(value); }
void from_json(const JSON& json, DraftActionStatus& value) { value = rawvalue::decode(kStatuses, json); }
void to_json(JSON& json, DraftActionOperationType value) { json = toRawValue(value); }
void from_json(const JSON& json, DraftActionOperationType& value) {
    value = rawvalue::decode(kActionOperationTypes, json);
}

// Parses the text afresh on each call and keeps nothing, so a caller that needs the list
// repeatedly should hold on to it. Missing text, text that does not parse and a top-level value
// other than an array all give an empty list, the same answer as for "[]".
std::vector<JSON> DraftQueueItemError::body() const {
    if (!bodyString) return {};
    auto parsed = platform::foundation::parseJSON(*bodyString);
    if (!parsed || !parsed->is_array()) return {};
    std::vector<JSON> objects;
    for (const auto& element : *parsed) {
        // One element of another type discards the whole list, including objects already
        // collected: [{"a":1}, 2] gives an empty list, not one object.
        if (!element.is_object()) return {};
        objects.push_back(element);
    }
    return objects;
}

// Tells apart no value and an empty one: absent metadata or a missing key gives nullopt, while a
// key stored with empty text gives an empty string.
std::optional<std::string> DraftQueueItem::targetApiName() const {
    if (!metadata) return std::nullopt;
    auto it = metadata->find("DASTREL_ACTION_METADATA_API_NAME");
    if (it == metadata->end()) return std::nullopt;
    return it->second;
}

// Four keys are written even at their default values, because the decoder below requires them;
// only bodyString may be left out.
void to_json(JSON& json, const DraftQueueItemError& error) {
    json = JSON::object();
    json["status"] = error.status;
    json["headers"] = error.headers;
    json["ok"] = error.ok;
    json["statusText"] = error.statusText;
    platform::foundation::encodeOptional(json, "bodyString", error.bodyString);
}

// Fields are filled in order, so an exception part-way leaves the earlier ones already
// overwritten.
void from_json(const JSON& json, DraftQueueItemError& error) {
    error.status = platform::foundation::integerMember<std::int64_t>(json, "status");
    error.headers = json.at("headers").get<std::map<std::string, std::string>>();
    error.ok = json.at("ok").get<bool>();
    error.statusText = json.at("statusText").get<std::string>();
    error.bodyString = platform::foundation::decodeOptional<std::string>(json, "bodyString");
}

void to_json(JSON& json, const DraftQueueItem& item) {
    json = JSON::object();
    json["id"] = item.id;
    platform::foundation::encodeOptional(json, "targetId", item.targetId);
    json["state"] = item.state;
    json["operationType"] = item.operationType;
    json["timestamp"] = item.timestamp;
    platform::foundation::encodeOptional(json, "metadata", item.metadata);
    platform::foundation::encodeOptional(json, "error", item.error);
}

// Only targetId, metadata and error may be absent. The state and operationType texts must match a
// table row exactly, so "Pending" is rejected where "pending" is accepted.
void from_json(const JSON& json, DraftQueueItem& item) {
    item.id = json.at("id").get<std::string>();
    item.targetId = platform::foundation::decodeOptional<std::string>(json, "targetId");
    item.state = json.at("state").get<DraftActionStatus>();
    item.operationType = json.at("operationType").get<DraftActionOperationType>();
    item.timestamp = platform::foundation::integerMember<std::int64_t>(json, "timestamp");
    item.metadata = platform::foundation::decodeOptional<std::map<std::string, std::string>>(json, "metadata");
    item.error = platform::foundation::decodeOptional<DraftQueueItemError>(json, "error");
}

}  // namespace dastrel
