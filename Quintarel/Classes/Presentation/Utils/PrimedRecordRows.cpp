/*
 * Serves a type's primed notes as list rows, converting a note at its first request and returning
 * the kept record afterwards.
 */
#include "Quintarel/Classes/Presentation/Utils/PrimedRecordRows.h"

#include "Quintarel/Classes/Presentation/Utils/PackletRecordUtils.h"

namespace quintarel {

PrimedRecordRows::PrimedRecordRows(std::string entityType, std::optional<ObjectTypeInfo> objectInfo,
                                   std::shared_ptr<const PrimedRecordList> notes)
    : entityType_(std::move(entityType)), objectInfo_(std::move(objectInfo)), notes_(std::move(notes)) {}

const ravensel::RecordRepresentation& PrimedRecordRows::at(std::size_t index) const {
    if (converted_.empty()) converted_.resize(notes_->size());
    // The checked access throws for an index past the end, before the unchecked read of the notes
    // below can happen.
    auto& slot = converted_.at(index);
    if (!slot) {
        slot = std::make_unique<const ravensel::RecordRepresentation>(
            PackletRecordUtils::primedRecordToRecordRepresentation((*notes_)[index], entityType_, objectInfo_));
        ++convertedCount_;
    }
    return *slot;
}

}  // namespace quintarel
