/*
 * Turns a tap, an accessibility activation or an escape gesture into one call to the delegate. All
 * three routes meet in backgroundViewTapped(), so overriding it changes them together.
 */
#include "Drellick/Presentation/DrellickBackgroundView.h"

#include "Platform/UI/GestureRecognizer.h"

namespace drellick {

namespace ui = platform::ui;

void DrellickBackgroundView::didInit() {
    View::didInit();
    commonInit();
}

void DrellickBackgroundView::commonInit() {
    setBackgroundColor(ui::Color::clear());
    accessibility().isElement = true;
    accessibility().traits = ui::AccessibilityTraits::button;
    auto tap = std::make_shared<ui::TapGestureRecognizer>();
    // The view holds the recogniser and the recogniser holds this action, so a strong capture
    // would keep the view alive for good. weak_from_this() needs a shared owner, which does not
    // exist yet in a constructor.
    tap->addTarget(
        [weak = weak_from_this()](ui::GestureRecognizer&) {
            if (auto self = std::static_pointer_cast<DrellickBackgroundView>(weak.lock())) self->backgroundViewTapped();
        },
        "backgroundViewTapped");
    addGestureRecognizer(std::move(tap));
}

void DrellickBackgroundView::backgroundViewTapped() {
    if (auto target = delegate.lock()) target->didSelectBackgroundView(*this);
}

bool DrellickBackgroundView::accessibilityActivate() {
    backgroundViewTapped();
    return true;
}

bool DrellickBackgroundView::accessibilityPerformEscape() { return accessibilityActivate(); }

}  // namespace drellick
