/*
 * Holds the weak delegate for the call; without one, activation still counts as handled.
 */
#include "Yarrowel/MoreActions/NativeActionBarHeaderView.h"

namespace yarrowel {

bool NativeActionBarHeaderView::accessibilityActivate() {
    if (auto target = delegate.lock()) target->didSelectHeaderView(*this);
    return true;
}

}  // namespace yarrowel
