/*
 * Makes the two errors that carry a payload, turns an error into text, and compares errors by case
 * and then by payload.
 */
#include "Quintarel/Classes/Presentation/Download/QuintarelError.h"

#include <cassert>

namespace quintarel {

namespace {

const char* caseName(QuintarelError::Kind kind) {
    switch (kind) {
        case QuintarelError::Kind::notCompleted: return "notCompleted";
        case QuintarelError::Kind::other: return "other";
        case QuintarelError::Kind::noPrimer: return "noPrimer";
        case QuintarelError::Kind::offline: return "offline";
        case QuintarelError::Kind::primerTimedOut: return "primerTimedOut";
        case QuintarelError::Kind::draftManagerNotAvailable: return "draftManagerNotAvailable";
        case QuintarelError::Kind::unknown: return "unknown";
        case QuintarelError::Kind::noDastrelData: return "noDastrelData";
    }
    // Reached only by a value outside the enumeration, since each named case returns above.
    return "unknown";
}

}  // namespace

QuintarelError QuintarelError::notCompleted(int success, int failure) {
    QuintarelError error(Kind::notCompleted);
    error.success_ = success;
    error.failure_ = failure;
    return error;
}

QuintarelError QuintarelError::other(platform::foundation::ErrorPtr error) {
    // description() and the comparison dereference wrapped_ for this case without a check, so an
    // empty pointer must not get in.
    assert(error);
    QuintarelError result(Kind::other);
    result.wrapped_ = std::move(error);
    return result;
}

std::string QuintarelError::description() const {
    std::string text = "The operation couldn't be completed. (QuintarelError.";
    text += caseName(kind_);
    // notCompleted(3, 1) ends the text with "notCompleted(success: 3, failure: 1))", where the
    // last bracket closes the one opened before the type name.
    if (kind_ == Kind::notCompleted) {
        text += "(success: " + std::to_string(success_) + ", failure: " + std::to_string(failure_) + ")";
    }
    if (kind_ == Kind::other) text += "(" + wrapped_->description() + ")";
    return text + ")";
}

bool QuintarelError::operator==(const QuintarelError& rhs) const {
    if (kind_ != rhs.kind_) return false;
    if (kind_ == Kind::notCompleted) return success_ == rhs.success_ && failure_ == rhs.failure_;
    // Errors of different types are equal here if their texts match.
    if (kind_ == Kind::other) return wrapped_->description() == rhs.wrapped_->description();
    return true;
}

}  // namespace quintarel
