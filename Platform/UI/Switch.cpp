/*
 * Stores the on/off value; the second argument has no effect.
 */
#include "Platform/UI/Switch.h"

#include "Platform/Dispatch/QueueAssertion.h"

namespace platform::ui {

void Switch::setOn(bool on, bool) {
    DISPATCH_ASSERT_MAIN_THREAD();
    on_ = on;
}

}  // namespace platform::ui
