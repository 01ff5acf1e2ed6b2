/*
 * Builds the two statuses that carry a payload and compares statuses by case first, then by the
 * payload of that case.
 */
#include "Quintarel/Classes/Presentation/Download/PrimingStatus.h"

namespace quintarel {

PrimingStatus PrimingStatus::completed(platform::foundation::Date lastUpdated) {
    PrimingStatus status(Kind::Completed);
    status.lastUpdated_ = lastUpdated;
    return status;
}

PrimingStatus PrimingStatus::error(QuintarelError error) {
    PrimingStatus status(Kind::Error);
    status.error_ = std::move(error);
    return status;
}

bool PrimingStatus::operator==(const PrimingStatus& other) const {
    if (kind_ != other.kind_) return false;
    if (kind_ == Kind::Completed) return lastUpdated_ == other.lastUpdated_;
    // Both errors are present here: error() alone makes this case, and it fills error_.
    if (kind_ == Kind::Error) return *error_ == *other.error_;
    return true;
}

}  // namespace quintarel
