/*
 * Styles a platform button once during initialisation and swaps its background whenever the
 * highlight changes.
 */
#include "Jorvale/PillButton/PillUIButton.h"

#include "Jorvale/Extensions/Palette.h"
#include "Platform/UI/LayoutConstraint.h"

namespace jorvale {

namespace ui = platform::ui;

void PillUIButton::didInit() {
    Button::didInit();
    // setUp() is virtual, so a subclass's override takes effect here, after the base button has
    // finished its own initialisation.
    setUp();
}

void PillUIButton::setUp() {
    setBackgroundColor(UIColorPalette::gray4());
    setTitleColor(UIColorPalette::gray12(), ui::ControlState::normal);
    auto label = titleLabel();
    label->setFont(ui::Font::system(14, ui::FontWeight::semibold));
    layer().setCornerRadius(4.0);
    label->textAlignment = ui::TextAlignment::center;
    contentEdgeInsets = {9, 12, 9, 12};
    setCompressionResistancePriority(ui::LayoutConstraint::required, ui::Axis::horizontal);
    setContentHuggingPriority(250, ui::Axis::horizontal);
}

void PillUIButton::setHighlighted(bool highlighted) {
    // The base runs first so that isHighlighted() below reads the state it settled on.
    Button::setHighlighted(highlighted);
    setBackgroundColor(isHighlighted() ? UIColorPalette::gray6() : UIColorPalette::gray4());
}

}  // namespace jorvale
