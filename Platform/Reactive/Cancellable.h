// Something that can be cancelled: a subscription, or an activity a subscription started.
//
// Thread safety: implementations allow cancel() from any thread, any number of times.
#pragma once

#include "Platform/Reactive/Export.h"

namespace platform::reactive {

class PLATFORM_REACTIVE_EXPORT Cancellable {
public:
    virtual ~Cancellable() = default;
    // Stops the activity. Calls after the first have no further effect.
    virtual void cancel() = 0;
};

}  // namespace platform::reactive
