/*
 * Draws the fixed-height header that names the record above its quick actions.
 */
#include "Tarvelle/Sources/KObjectsPlugin/Views/QuickActionTitleView.h"

#include "Platform/Declarative/Builders.h"
#include "Ravensel/Extensions/Palette.h"

namespace tarvelle {

namespace d = platform::declarative;
namespace ui = platform::ui;

d::Element QuickActionTitleView::body(d::BuildContext&) const {
    // Gives the name and id lines one shared style, so that a change here reaches both.
    const auto detail = [](const std::string& text) {
        return d::text(text)
            .font(ui::Font::style(ui::TextStyle::subheadline))
            .foregroundColor(ravensel::UIColorPalette::paletteNeutral50());
    };
    // The spacer pushes the title to the leading edge and stretches the row across the width. An
    // absent name leaves an empty element in its place, while the id line is always present. The
    // height is fixed at 60 in both cases.
    return d::vstack(d::StackSpec{d::Alignment::leading},
                     d::hstack(d::StackSpec{},
                               d::text(title)
                                   .font(ui::Font::style(ui::TextStyle::subheadline).bold())
                                   .foregroundColor(ui::Color::system(ui::SystemColor::label)),
                               d::spacer()),
                     record.name ? detail(*record.name) : d::Element(), detail(record.id))
        .frame({.height = 60})
        .padding(ui::Edges::leading | ui::Edges::top | ui::Edges::bottom, 12)
        .background(ui::Color::white());
}

}  // namespace tarvelle
