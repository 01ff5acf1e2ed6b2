/*
 * Draws the record card as one row: body() lines up the icon, the texts and a spacer that pushes
 * them to the leading edge. The icon and text helpers each deal with an absent view model
 * themselves, so body() needs no separate branch for it.
 */
#include "Ravensel/BaseComponents/QuorvaneRecordDisplay.h"

#include "Platform/Declarative/Builders.h"
#include "Ravensel/BaseComponents/RecordIcon.h"
#include "Ravensel/Extensions/Palette.h"

namespace ravensel {

namespace d = platform::declarative;
namespace ui = platform::ui;

namespace {

d::Element line(const std::string& text, ui::FontWeight weight, const ui::Color& color, const char* identifier) {
    return d::text(text)
        .font(ui::Font::system(14, weight))
        .lineLimit(1)
        .frame({.minHeight = 21, .alignment = d::Alignment::leading})
        .foregroundColor(color)
        .accessibilityIdentifier(identifier);
}

}  // namespace

// The order of the modifiers matters: the padding is added outside the 42 minimum, so the card is
// at least 42 + 7 + 7 = 56 high, the white background then covers the padding too, and the clip
// comes last to round that background.
d::Element QuorvaneRecordDisplay::body(d::BuildContext&) const {
    return d::hstack(d::StackSpec{d::Alignment::center, 0}, Icon(), texts(), d::spacer())
        .frame({.maxWidth = d::FrameSpec::infinity, .minHeight = 42})
        .padding(ui::Edges::vertical, 7)
        .padding(ui::Edges::leading, 12)
        .background(ui::Color::white())
        .clipShape(d::roundedRectangle(8, d::CornerStyle::continuous));
}

d::Element QuorvaneRecordDisplay::Icon() const {
    return recordIcon(viewModel ? viewModel->iconUrl : std::nullopt, viewModel ? viewModel->iconColor : std::nullopt)
        .padding(ui::Edges::vertical, 5)
        .padding(ui::Edges::trailing, 6);
}

d::Element QuorvaneRecordDisplay::texts() const {
    const d::StackSpec spec{d::Alignment::leading, 0};
    // The empty stack keeps the texts' place in the row.
    if (!viewModel) return d::vstack(spec).padding(0);
    return d::vstack(spec,
                     line(viewModel->recordTitle, ui::FontWeight::semibold, ColorPalette::paletteNeutral10(),
                          "record_display_title"),
                     line(viewModel->objectLabel, ui::FontWeight::regular, ColorPalette::paletteNeutral30(),
                          "record_display_object_type"))
        .padding(0);
}

}  // namespace ravensel
