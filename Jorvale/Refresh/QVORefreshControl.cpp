/*
 * Reassigns the control's current frame once the base layout has finished.
 */
#include "Jorvale/Refresh/QVORefreshControl.h"

namespace jorvale {

void QVORefreshControl::layoutSubviews() {
    RefreshControl::layoutSubviews();
    setFrame(frame());
}

}  // namespace jorvale
