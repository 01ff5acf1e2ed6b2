/*
 * Composes the bar from the inside out: the hint becomes a button's label, the button joins a
 * glyph in a row, and the row is laid over a filled rectangle.
 */
#include "Ravensel/BaseComponents/QuorvaneSearchBar.h"

#include "Platform/Declarative/Builders.h"
#include "Ravensel/Extensions/Palette.h"

namespace ravensel {

namespace d = platform::declarative;
namespace ui = platform::ui;

d::Element QuorvaneSearchBar::body(d::BuildContext&) const {
    auto hint = d::text(searchHint)
                    .font(ui::Font::system(17, ui::FontWeight::regular))
                    .foregroundColor(ColorPalette::paletteNeutral30());
    // Only the hint is the button's label; the glyph and the spacer lie outside it. The spacer
    // takes up the remaining width, which keeps both at the leading edge.
    auto field = d::hstack(d::StackSpec{d::Alignment::center}, d::image(ui::Image::system("magnifyingglass")),
                           d::button(navigateToPageRef, std::move(hint)).accessibilityIdentifier("search_field"),
                           d::spacer())
                     .foregroundColor(ColorPalette::gray9())
                     .padding(ui::Edges::leading, 12);
    // The clip follows the frame so that the corners are cut from the 36-high bar.
    auto bar = d::zstack(d::Alignment::center, d::rectangle().fill(ColorPalette::searchBarBackground()), std::move(field))
                   .frame({.height = 36})
                   .clipShape(d::roundedRectangle(9));
    return d::hstack(d::StackSpec{d::Alignment::center, 14}, std::move(bar));
}

}  // namespace ravensel
