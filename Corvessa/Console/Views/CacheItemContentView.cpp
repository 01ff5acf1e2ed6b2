/*
 * Builds the page from the inside out: styled text, a full-width column, then a scroll view. The
 * dark background belongs to the scroll view, so it covers the page and not only the area behind
 * the text.
 */
#include "Corvessa/Console/Views/CacheItemContentView.h"

#include "Platform/Declarative/Builders.h"
#include "Platform/Declarative/DataModifiers.h"
#include "Platform/Declarative/Navigation.h"

namespace corvessa {

namespace d = platform::declarative;
namespace ui = platform::ui;

d::Element CacheItemContentView::body(d::BuildContext&) const {
    auto content = d::text(content_)
                       .padding()
                       .foregroundColor(ui::Color::rgb255(137, 220, 251))
                       .font(ui::Font::style(ui::TextStyle::body, ui::FontDesign::monospaced))
                       .textSelection(true);
    // The column may grow to the full width, and a text narrower than that sits in its centre.
    auto column = d::vstack({d::Alignment::leading}, std::move(content))
                      .frame({.maxWidth = d::FrameSpec::infinity, .alignment = d::Alignment::center});
    return d::scrollView({ui::Axis::vertical, true}, std::move(column))
        .background(ui::Color::rgb255(41, 42, 48), ui::Edges::all)
        .navigationTitle(title_, d::TitleDisplayMode::inlineMode)
        .padding(ui::Edges::top, 0.1);
}

}  // namespace corvessa
