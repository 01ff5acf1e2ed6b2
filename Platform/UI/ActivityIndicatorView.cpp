/*
 * Keeps an animating flag and, while hidesWhenStopped_ holds, makes the view's visibility follow
 * it.
 */
#include "Platform/UI/ActivityIndicatorView.h"

#include "Platform/Dispatch/QueueAssertion.h"

namespace platform::ui {

// Hidden from the start to match the defaults of the two flags.
ActivityIndicatorView::ActivityIndicatorView(Rect frame) : View(frame) { setHidden(true); }

void ActivityIndicatorView::startAnimating() {
    DISPATCH_ASSERT_MAIN_THREAD();
    animating_ = true;
    if (hidesWhenStopped_) setHidden(false);
}

void ActivityIndicatorView::stopAnimating() {
    DISPATCH_ASSERT_MAIN_THREAD();
    animating_ = false;
    if (hidesWhenStopped_) setHidden(true);
}

void ActivityIndicatorView::setHidesWhenStopped(bool hides) {
    DISPATCH_ASSERT_MAIN_THREAD();
    hidesWhenStopped_ = hides;
    // Turning it off changes no visibility; a hidden indicator stays hidden.
    if (hides && !animating_) setHidden(true);
}

}  // namespace platform::ui
