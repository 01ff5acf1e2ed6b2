// The common base of every error the system reports.
//
// Each component derives its own error type with fixed English descriptions. Errors are thrown as
// exceptions and passed to completions as `ErrorPtr`; `what()` is the description.
//
// Thread safety: errors are immutable once made.
#pragma once

#include "Platform/Foundation/Export.h"

#include <exception>
#include <memory>
#include <string>

namespace platform::foundation {

class PLATFORM_FOUNDATION_EXPORT Error : public std::exception {
public:
    ~Error() override = default;

    // The fixed, human-readable text of this error.
    virtual std::string description() const = 0;

    const char* what() const noexcept override;

private:
    mutable std::string whatText_;
};

using ErrorPtr = std::shared_ptr<const Error>;

// A plain error that carries its description; for stand-ins and places that need no enumeration.
class PLATFORM_FOUNDATION_EXPORT GenericError : public Error {
public:
    explicit GenericError(std::string description) : description_(std::move(description)) {}
    std::string description() const override { return description_; }

private:
    std::string description_;
};

// Makes an ErrorPtr holding a copy of `error` with its dynamic type.
template <class E>
ErrorPtr makeError(E error) {
    return std::make_shared<const E>(std::move(error));
}

}  // namespace platform::foundation
