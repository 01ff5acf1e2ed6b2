/*
 * Turns queued drafts into row records on demand and keeps each one made. A row combines the
 * draft's own data, the object info that matches its type, and the summary decoded from its error
 * body.
 */
#include "Nolvaren/Classes/Presentation/ViewModels/DraftRowRecords.h"

#include "Nolvaren/Classes/Presentation/ViewModels/DraftErrorEnvelope.h"
#include "Tessaline/Logger.h"

#include <algorithm>

namespace nolvaren {

namespace {

using dastrel::DraftQueueItem;
using kestrimo::FreeJSONArray;
using kestrimo::FreeJSONObject;
using kestrimo::FreeJSONValue;
using ravensel::ObjectRepresentation;
using ravensel::RecordRepresentation;

FreeJSONValue wrapped(FreeJSONValue value) { return FreeJSONObject{{"value", std::move(value)}}; }

// A missing error, a missing body and an unreadable body all give the empty summary, so such a row
// has no messages and counts as resolvable.
DraftErrorSummary errorSummary(const DraftQueueItem& item, const std::shared_ptr<tessaline::Logger>& logger) {
    if (!item.error || !item.error->bodyString) return {};
    auto decoded = decodeDraftErrorBody(*item.error->bodyString);
    if (auto* failure = std::get_if<DraftErrorDecodingFailure>(&decoded)) {
        if (logger) {
            logger->log("Unable to decode DraftErrorEnvelope: " + failure->description, tessaline::LogLevel::error);
        }
        return {};
    }
    return std::get<DraftErrorSummary>(std::move(decoded));
}

}  // namespace

DraftRowRecords::DraftRowRecords(std::vector<DraftQueueItem> items, std::vector<ObjectRepresentation> infos,
                                 std::shared_ptr<tessaline::Logger> logger)
    : items_(std::move(items)), infos_(std::move(infos)), logger_(std::move(logger)) {}

const RecordRepresentation& DraftRowRecords::at(std::size_t index) const {
    // Sized once, at the first request. It must not be resized or cleared later, because callers
    // hold references to the records.
    if (made_.empty()) made_.resize(items_.size());
    // The checked access throws std::out_of_range for a bad index, before the unchecked
    // items_[index] is reached.
    auto& slot = made_.at(index);
    if (!slot) slot = std::make_unique<const RecordRepresentation>(rowRecord(items_[index], infos_, logger_));
    return *slot;
}

RecordRepresentation DraftRowRecords::rowRecord(const DraftQueueItem& item,
                                                const std::vector<ObjectRepresentation>& infos,
                                                const std::shared_ptr<tessaline::Logger>& logger) {
    // A draft without a target name takes "Draft" as its type, which is also its plural label when
    // no info matches.
    const auto objectType = item.targetApiName().value_or("Draft");
    const auto info = std::find_if(infos.begin(), infos.end(), [&](const ObjectRepresentation& candidate) {
        return candidate.objectType() == objectType;
    });
    const bool matched = info != infos.end();
    auto summary = errorSummary(item, logger);
    FreeJSONArray errors(summary.messages.begin(), summary.messages.end());
    FreeJSONObject fields{
        {"id", wrapped(item.id)},
        {"operationType", dastrel::toRawValue(item.operationType)},
        {"timestamp", wrapped(item.timestamp)},
        {"state", wrapped(dastrel::toRawValue(item.state))},
        {"errors", std::move(errors)},
        {"unresolvable", summary.unresolvable},
        {"labelPlural", wrapped(matched ? info->labelPlural() : objectType)},
    };
    // The record's own id is the target's where there is one, while the "id" field keeps the
    // draft's. A draft d1 that targets r9 gives record id r9 and field d1. Without a matching info
    // the icon URL and colour stay empty.
    return RecordRepresentation(
        item.targetId.value_or(item.id), objectType, matched ? std::optional(info->theme().iconUrl()) : std::nullopt,
        matched ? std::optional(info->theme().iconColor()) : std::nullopt, {}, std::move(fields), std::nullopt);
}

}  // namespace nolvaren
