// Something that can be cancelled: a subscription, or an activity a subscription started.
//
// Thread safety: implementations allow cancel() from any thread, any number of times.
#pragma once

namespace platform::reactive {

class Cancellable {
public:
    virtual ~Cancellable() = default;
    // Stops the activity. Calls after the first have no further effect.
    virtual void cancel() = 0;
};

}  // namespace platform::reactive
