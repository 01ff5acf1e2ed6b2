/*
 * Styles a button's label through a chain of modifiers whose order matters: padding comes before
 * the background so that the colour covers the padded area, and the clip follows to round the
 * coloured whole. Only the background depends on the pressed state.
 */
#include "Jorvale/PillButton/PillButtonStyle.h"

#include "Jorvale/Extensions/Palette.h"
#include "Platform/Declarative/Builders.h"

namespace jorvale {

namespace declarative = platform::declarative;
namespace ui = platform::ui;

declarative::Element PillButtonStyle::makeBody(const declarative::ButtonStyleConfiguration& configuration) const {
    return declarative::Element(configuration.label)
        .font(ui::Font::system(14, ui::FontWeight::semibold))
        .padding(ui::Edges::vertical, 9)
        .padding(ui::Edges::horizontal, 12)
        .background(configuration.isPressed ? ColorPalette::gray6() : ColorPalette::gray4())
        .foregroundColor(ColorPalette::gray12())
        .clipShape(declarative::roundedRectangle(4, declarative::CornerStyle::circular), true);
}

}  // namespace jorvale
