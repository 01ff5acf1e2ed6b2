/*
 * Keeps the refreshing state as a plain flag, so repeated begin or end calls have no further
 * effect.
 */
#include "Platform/UI/RefreshControl.h"

#include "Platform/Dispatch/QueueAssertion.h"

namespace platform::ui {

void RefreshControl::beginRefreshing() {
    DISPATCH_ASSERT_MAIN_THREAD();
    refreshing_ = true;
}

void RefreshControl::endRefreshing() {
    DISPATCH_ASSERT_MAIN_THREAD();
    refreshing_ = false;
}

}  // namespace platform::ui
