// The whole draft queue as the worker reports it (queue state and every item, in the worker's order),
// and the kind of change that a change event reports.
//
// Thread safety: plain values.
#pragma once

#include "Dastrel/Export.h"
#include "Dastrel/Sources/Core/DraftQueueItem.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace dastrel {

enum class DraftQueueState { started, stopped, error, waiting };

// Raw texts: "added", "uploading", "updated", "deleted", "completed", "failed", "started", "stopped".
enum class DraftQueueItemOperationType {
    ItemAdded,
    ItemUploading,
    ItemUpdated,
    ItemDeleted,
    ItemCompleted,
    ItemFailed,
    QueueStarted,
    QueueStopped
};

struct DASTREL_EXPORT DraftManagerState {
    DraftQueueState queueState = DraftQueueState::stopped;
    std::vector<DraftQueueItem> items;

    bool operator==(const DraftManagerState&) const = default;
};

DASTREL_EXPORT std::string toRawValue(DraftQueueState value);
DASTREL_EXPORT std::optional<DraftQueueState> draftQueueStateFromRawValue(std::string_view text);
DASTREL_EXPORT std::string toRawValue(DraftQueueItemOperationType value);
DASTREL_EXPORT std::optional<DraftQueueItemOperationType> draftQueueItemOperationTypeFromRawValue(
    std::string_view text);

DASTREL_EXPORT void to_json(platform::foundation::JSON& json, DraftQueueState value);
DASTREL_EXPORT void from_json(const platform::foundation::JSON& json, DraftQueueState& value);
DASTREL_EXPORT void to_json(platform::foundation::JSON& json, DraftQueueItemOperationType value);
DASTREL_EXPORT void from_json(const platform::foundation::JSON& json, DraftQueueItemOperationType& value);
DASTREL_EXPORT void to_json(platform::foundation::JSON& json, const DraftManagerState& state);
DASTREL_EXPORT void from_json(const platform::foundation::JSON& json, DraftManagerState& state);

}  // namespace dastrel
