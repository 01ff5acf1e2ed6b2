/*
 * Translates the draft queue's state and change kinds to and from fixed texts, and the whole queue
 * to and from a JSON object. One table per enumeration serves both directions, so encoding and
 * decoding cannot drift apart. An unknown text gives an empty optional from the raw-value parsers
 * but an exception from the JSON decoders.
 */
#include "Dastrel/Sources/Core/DraftManagerState.h"

#include "Dastrel/Sources/Core/RawValueCoding.h"
#include "Platform/Foundation/JSON.h"

namespace dastrel {

using platform::foundation::JSON;

namespace {

// Every enumerator needs a row: a value without one would be encoded as the first row's text,
// "started".
constexpr std::pair<DraftQueueState, const char*> kQueueStates[] = {
    {DraftQueueState::started, "started"},
    {DraftQueueState::stopped, "stopped"},
    {DraftQueueState::error, "error"},
    {DraftQueueState::waiting, "waiting"},
};

// Shares the texts "started" and "stopped" with kQueueStates, so the type asked for decides the
// meaning: "started" decodes to QueueStarted here.
constexpr std::pair<DraftQueueItemOperationType, const char*> kOperationTypes[] = {
    {DraftQueueItemOperationType::ItemAdded, "added"},
    {DraftQueueItemOperationType::ItemUploading, "uploading"},
    {DraftQueueItemOperationType::ItemUpdated, "updated"},
    {DraftQueueItemOperationType::ItemDeleted, "deleted"},
    {DraftQueueItemOperationType::ItemCompleted, "completed"},
    {DraftQueueItemOperationType::ItemFailed, "failed"},
    {DraftQueueItemOperationType::QueueStarted, "started"},
    {DraftQueueItemOperationType::QueueStopped, "stopped"},
};

}  // namespace

std::string toRawValue(DraftQueueState value) { return rawvalue::text(kQueueStates, value); }
std::optional<DraftQueueState> draftQueueStateFromRawValue(std::string_view text) {
    return rawvalue::parse(kQueueStates, text);
}
std::string toRawValue(DraftQueueItemOperationType value) { return rawvalue::text(kOperationTypes, value); }
std::optional<DraftQueueItemOperationType> draftQueueItemOperationTypeFromRawValue(std::string_view text) {
    return rawvalue::parse(kOperationTypes, text);
}

void to_json(JSON& json, DraftQueueState value) { json = toRawValue(value); }
void from_json(const JSON& json, DraftQueueState& value) { value = rawvalue::decode(kQueueStates, json); }
void to_json(JSON& json, DraftQueueItemOperationType value) { json = toRawValue(value); }
void from_json(const JSON& json, DraftQueueItemOperationType& value) {
    value = rawvalue::decode(kOperationTypes, json);
}

void to_json(JSON& json, const DraftManagerState& state) {
    json = JSON::object();
    json["queueState"] = state.queueState;
    json["items"] = state.items;
}

// Both keys are required, because `at` throws on a missing one. A single item that fails to decode
// fails the whole state.
void from_json(const JSON& json, DraftManagerState& state) {
    state.queueState = json.at("queueState").get<DraftQueueState>();
    state.items = json.at("items").get<std::vector<DraftQueueItem>>();
}

}  // namespace dastrel
