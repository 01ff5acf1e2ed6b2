// The error type of the offline priming engine: the payload of a failed sync's status and of a failed
// object type's progress entry.
//
// Two values are equal when they are the same case and: for `notCompleted` both counts are equal; for
// `other` the descriptions of the wrapped errors are equal; the cases without payload equal themselves.
//
// Thread safety: immutable.
#pragma once

#include "Platform/Foundation/Error.h"
#include "Quintarel/Export.h"

#include <string>

namespace quintarel {

class QUINTAREL_EXPORT QuintarelError : public platform::foundation::Error {
public:
    enum class Kind { notCompleted, other, noPrimer, offline, primerTimedOut, draftManagerNotAvailable, unknown, noDastrelData };

    static QuintarelError notCompleted(int success, int failure);
    // REQUIRES: `error` is not empty.
    static QuintarelError other(platform::foundation::ErrorPtr error);
    static QuintarelError noPrimer() { return QuintarelError(Kind::noPrimer); }
    static QuintarelError offline() { return QuintarelError(Kind::offline); }
    static QuintarelError primerTimedOut() { return QuintarelError(Kind::primerTimedOut); }
    static QuintarelError draftManagerNotAvailable() { return QuintarelError(Kind::draftManagerNotAvailable); }
    static QuintarelError unknown() { return QuintarelError(Kind::unknown); }
    static QuintarelError noDastrelData() { return QuintarelError(Kind::noDastrelData); }

    Kind kind() const { return kind_; }
    int success() const { return success_; }
    int failure() const { return failure_; }
    // The wrapped error of `other`; empty for every other case.
    const platform::foundation::ErrorPtr& wrapped() const { return wrapped_; }

    std::string description() const override;
    bool operator==(const QuintarelError& other) const;

private:
    explicit QuintarelError(Kind kind) : kind_(kind) {}

    Kind kind_;
    int success_ = 0;
    int failure_ = 0;
    platform::foundation::ErrorPtr wrapped_;
};

}  // namespace quintarel
