// How a publisher's stream ended: finished normally, or failed with an error.
//
// Thread safety: an immutable value.
#pragma once

#include "Platform/Foundation/Error.h"
#include "Platform/Reactive/Export.h"

namespace platform::reactive {

class PLATFORM_REACTIVE_EXPORT Completion {
public:
    static Completion finished();
    // A failure with `error`; a null error is replaced by a generic "unknown error".
    static Completion failure(platform::foundation::ErrorPtr error);

    bool isFinished() const;
    bool isFailure() const;
    // The error of a failure; null when finished.
    const platform::foundation::ErrorPtr& error() const;

private:
    explicit Completion(platform::foundation::ErrorPtr error);
    platform::foundation::ErrorPtr error_;
};

}  // namespace platform::reactive
