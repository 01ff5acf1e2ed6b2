// One queued offline edit of the worker's draft queue, with its upload state and last failure.
//
// Coded with the field names as keys; absent optionals are left out; enumerations as their raw texts;
// decoding fails on a missing required key or an unknown enumeration text and ignores unknown keys.
//
// Thread safety: plain values.
#pragma once

#include "Dastrel/Export.h"
#include "Platform/Foundation/JSONFwd.h"

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace dastrel {

enum class DraftActionStatus { pending, uploading, error, completed };
enum class DraftActionOperationType { create, update, delete_, custom };

// The server's answer to a failed upload.
struct DASTREL_EXPORT DraftQueueItemError {
    std::int64_t status = 0;
    std::map<std::string, std::string> headers;
    bool ok = false;
    std::string statusText;
    std::optional<std::string> bodyString;

    // `bodyString` parsed as a JSON array of objects; an empty list for anything else.
    std::vector<platform::foundation::JSON> body() const;

    bool operator==(const DraftQueueItemError&) const = default;
};

struct DASTREL_EXPORT DraftQueueItem {
    std::string id;
    std::optional<std::string> targetId;
    DraftActionStatus state = DraftActionStatus::pending;
    DraftActionOperationType operationType = DraftActionOperationType::create;
    std::int64_t timestamp = 0;
    std::optional<std::map<std::string, std::string>> metadata;
    std::optional<DraftQueueItemError> error;

    // The metadata value under "DASTREL_ACTION_METADATA_API_NAME", when there is one.
    std::optional<std::string> targetApiName() const;

    bool operator==(const DraftQueueItem&) const = default;
};

DASTREL_EXPORT std::string toRawValue(DraftActionStatus value);
DASTREL_EXPORT std::optional<DraftActionStatus> draftActionStatusFromRawValue(std::string_view text);
DASTREL_EXPORT std::string toRawValue(DraftActionOperationType value);
DASTREL_EXPORT std::optional<DraftActionOperationType> draftActionOperationTypeFromRawValue(std::string_view text);

DASTREL_EXPORT void to_json(platform::foundation::JSON& json, DraftActionStatus value);
DASTREL_EXPORT void from_json(const platform::foundation::JSON& json, DraftActionStatus& value);
DASTREL_EXPORT void to_json(platform::foundation::JSON& json, DraftActionOperationType value);
DASTREL_EXPORT void from_json(const platform::foundation::JSON& json, DraftActionOperationType& value);
DASTREL_EXPORT void to_json(platform::foundation::JSON& json, const DraftQueueItemError& error);
DASTREL_EXPORT void from_json(const platform::foundation::JSON& json, DraftQueueItemError& error);
DASTREL_EXPORT void to_json(platform::foundation::JSON& json, const DraftQueueItem& item);
DASTREL_EXPORT void from_json(const platform::foundation::JSON& json, DraftQueueItem& item);

}  // namespace dastrel
