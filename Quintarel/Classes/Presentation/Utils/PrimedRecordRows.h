// One object type's primed records as the rows of a record list: the type's notes as the primer's table
// held them at one moment (the table's own list, shared: SharedPrimedRecordList), each turned into a record
// (PackletRecordUtils) when its row is first asked for and kept, so a list that builds only its window
// converts only the records it shows.
//
// Thread safety: made anywhere; asked for rows on the main thread only (conversions are kept without a
// lock).
#pragma once

#include "Quintarel/Classes/Domain/Models/ObjectTypeInfo.h"
#include "Quintarel/Classes/Domain/Models/PrimedRecordModel.h"
#include "Quintarel/Export.h"
#include "Ravensel/BaseComponents/ViewModels/RecordRows.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace quintarel {

class QUINTAREL_EXPORT PrimedRecordRows final : public ravensel::RecordRows {
public:
    // REQUIRES: `notes` is not null.
    PrimedRecordRows(std::string entityType, std::optional<ObjectTypeInfo> objectInfo,
                     std::shared_ptr<const PrimedRecordList> notes);

    std::size_t size() const override { return notes_->size(); }
    const ravensel::RecordRepresentation& at(std::size_t index) const override;

    // Whether these rows show the list `notes` itself with `objectInfo`.
    bool shows(const PrimedRecordList& notes, const std::optional<ObjectTypeInfo>& objectInfo) const {
        return &notes == notes_.get() && objectInfo == objectInfo_;
    }
    const std::string& entityType() const { return entityType_; }
    const std::optional<ObjectTypeInfo>& objectInfo() const { return objectInfo_; }
    // The note row `index` shows, without making its record. REQUIRES: index < size().
    const PrimedRecordModel& note(std::size_t index) const { return (*notes_)[index]; }
    // How many rows have been converted so far.
    std::size_t convertedCount() const { return convertedCount_; }

private:
    const std::string entityType_;
    const std::optional<ObjectTypeInfo> objectInfo_;
    const std::shared_ptr<const PrimedRecordList> notes_;
    // Parallel to notes_ once the first row is asked for; null until that row's record is made.
    mutable std::vector<std::unique_ptr<const ravensel::RecordRepresentation>> converted_;
    mutable std::size_t convertedCount_ = 0;
};

}  // namespace quintarel
