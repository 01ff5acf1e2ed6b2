// The numeric code that an error carries beside its description, as the platform's error objects do:
// for a failed REST exchange, the HTTP status of the answer (404 for a missing endpoint).
//
// An error type with a code derives from CodedError as well as from Error; callers read the code through
// errorCode() without knowing the type.
//
// Thread safety: errors are immutable once made.
#pragma once

#include "Platform/Foundation/Error.h"
#include "Platform/Foundation/Export.h"

#include <optional>

namespace platform::foundation {

class PLATFORM_FOUNDATION_EXPORT CodedError {
public:
    virtual ~CodedError() = default;
    virtual int errorCode() const = 0;
};

// The code of `error` when its type carries one; nothing otherwise.
inline std::optional<int> errorCode(const Error& error) {
    if (const auto* coded = dynamic_cast<const CodedError*>(&error)) return coded->errorCode();
    return std::nullopt;
}

}  // namespace platform::foundation
