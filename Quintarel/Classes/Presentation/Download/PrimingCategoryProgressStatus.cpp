/*
 * Builds the progress entry of one object type, tying each observable field to the entry itself,
 * and compares two entries by their present values.
 */
#include "Quintarel/Classes/Presentation/Download/PrimingCategoryProgressStatus.h"

#include "Platform/Foundation/UnicodeText.h"

namespace quintarel {

namespace {

// Names with different bytes still count as equal where the collation ranks them the same. The
// locale is read on each call.
bool collateEqual(const std::string& left, const std::string& right) {
    using namespace platform::foundation;
    return localizedCompare(left, right, currentLocale()) == 0;
}

}  // namespace

PrimingCategoryProgressStatus::PrimingCategoryProgressStatus(std::string objectType, std::int64_t recordsCompleted,
                                                             std::int64_t totalRecords,
                                                             std::optional<QuintarelError> error,
                                                             std::optional<ObjectTypeInfo> objectInfo,
                                                             PrimingStatus primingStatus)
    : recordsCompleted(*this, recordsCompleted),
      totalRecords(*this, totalRecords),
      error(*this, std::move(error)),
      objectInfo(*this, std::move(objectInfo)),
      primingStatus(*this, std::move(primingStatus)),
      objectType_(std::move(objectType)) {}

// The first difference ends the comparison. Two entries at 3 of 10 records without an error are
// equal even if one is InProgress and the other Completed.
bool PrimingCategoryProgressStatus::operator==(const PrimingCategoryProgressStatus& other) const {
    if (!collateEqual(objectType_, other.objectType_)) return false;
    if (recordsCompleted.get() != other.recordsCompleted.get()) return false;
    if (totalRecords.get() != other.totalRecords.get()) return false;
    return error.get() == other.error.get();
}

}  // namespace quintarel
