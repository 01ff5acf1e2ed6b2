// The status of a sync as a whole or of one object type's priming: `Completed` (with the time it
// finished), `Error` (with its QuintarelError), `NeverPrimed` or `InProgress`. The app shell compares the
// overall status with `InProgress`; the offline screens react when a type's status changes.
//
// Equality: the same case and, for `Completed`, exactly the same time; for `Error`, equal errors.
//
// Thread safety: a value type.
#pragma once

#include "Platform/Foundation/Date.h"
#include "Quintarel/Classes/Presentation/Download/QuintarelError.h"
#include "Quintarel/Export.h"

#include <optional>

namespace quintarel {

class QUINTAREL_EXPORT PrimingStatus {
public:
    enum class Kind { Completed, Error, NeverPrimed, InProgress };

    static PrimingStatus completed(platform::foundation::Date lastUpdated);
    static PrimingStatus error(QuintarelError error);
    static PrimingStatus neverPrimed() { return PrimingStatus(Kind::NeverPrimed); }
    static PrimingStatus inProgress() { return PrimingStatus(Kind::InProgress); }

    Kind kind() const { return kind_; }
    // The time of `Completed`; the zero date for every other case.
    platform::foundation::Date lastUpdated() const { return lastUpdated_; }
    // The error of `Error`; nothing for every other case.
    const std::optional<QuintarelError>& errorValue() const { return error_; }

    bool operator==(const PrimingStatus& other) const;

private:
    explicit PrimingStatus(Kind kind) : kind_(kind) {}

    Kind kind_;
    platform::foundation::Date lastUpdated_;
    std::optional<QuintarelError> error_;
};

}  // namespace quintarel
