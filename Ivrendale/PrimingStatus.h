// What a primer reports: progress (the fraction done, 0 to 1), a failure, or success. A primer reports
// any number of Progress values, then exactly one Success or one Error.
//
// Thread safety: an immutable value.
#pragma once

#include "Ivrendale/Export.h"
#include "Platform/Foundation/Error.h"

#include <utility>
#include <variant>

namespace ivrendale {

class IVRENDALE_EXPORT PrimingStatus {
public:
    struct Progress {
        float progress;
    };
    struct Error {
        platform::foundation::ErrorPtr error;
    };
    struct Success {};

    PrimingStatus(Progress progress) : value_(progress) {}
    PrimingStatus(Error error) : value_(std::move(error)) {}
    PrimingStatus(Success success) : value_(success) {}

    const std::variant<Progress, Error, Success>& value() const { return value_; }
    // The case's payload when this status is of case `Case`; null otherwise.
    template <class Case>
    const Case* as() const {
        return std::get_if<Case>(&value_);
    }
    // True for Success and Error, which end the work.
    bool isFinal() const { return !std::holds_alternative<Progress>(value_); }

private:
    std::variant<Progress, Error, Success> value_;
};

}  // namespace ivrendale
