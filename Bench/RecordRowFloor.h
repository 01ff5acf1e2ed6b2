// The render floor of the screens that list records: their rows drawn inline in a bare lazy list, with no
// component, in the look of a record row. Each row: the record's icon (its remote image on its colour, 32
// points, or the standard icon), fitted and clipped to rounded corners; its main line (14 semibold, #181818)
// and up to two sub lines (14, #747474), one line each, at least 21 high, leading, in a stack padded 8 and 16
// and as high as the rows (79 with two sub lines, else 58); with a search term, each line's first match of it
// (case ignored) on the highlight colour, as runs; the whole a tappable button drawn white (#E5E5E5 while
// held), one accessibility element with the button trait; in the list, no row insets, a separator under every
// row but the last, the first row's top corners and the last row's bottom corners rounded (8), the last row
// padded 16 below, on a clear row background. The rows are declared on demand, so the list builds only the
// rows of its window, as the screens' lists do. Nothing less draws what a record row shows; what the screens
// do beside it (components, view models, the row template's lookup, swipe actions that none of the measured
// rows has) is theirs.
//
// Thread safety: main thread, like every declarative host.
#pragma once

#include "Platform/Declarative/Builders.h"
#include "Platform/Declarative/ButtonStyle.h"
#include "Platform/Declarative/Lists.h"
#include "Platform/Foundation/CaseInsensitiveSearch.h"
#include "Platform/UI/AttributedString.h"
#include "Platform/UI/Color.h"
#include "Platform/UI/Font.h"
#include "Platform/UI/Image.h"

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace bench {

// How one screen's rows look beside their texts.
struct RecordRowLook {
    // The remote icon's address, drawn on `iconColor`; without one, `standardIcon`.
    std::optional<std::string> iconURL;
    platform::ui::Color iconColor = platform::ui::Color::clear();
    bool iconSpinner = false;
    platform::ui::Image standardIcon;
    // The term whose first match each line highlights; none: plain lines.
    std::optional<std::string> searchTerm;
    std::string identifier = "row";
};

namespace recordrowfloor {

namespace d = platform::declarative;
namespace ui = platform::ui;

// Made once: every row shares them, as a screen's rows share theirs.
struct Shared {
    ui::Font mainFont = ui::Font::system(14, ui::FontWeight::semibold);
    ui::Font subFont = ui::Font::system(14, ui::FontWeight::regular);
    ui::Color mainColor = ui::Color::rgb255(0x18, 0x18, 0x18);
    ui::Color subColor = ui::Color::rgb255(0x74, 0x74, 0x74);
    ui::Color highlight = ui::Color::rgb255(0xFF, 0xF0, 0x3F);
    d::Element iconShape = d::roundedRectangle(4, d::CornerStyle::continuous);
    d::Element topCorners = d::roundedCorners(8, ui::RectCorners::topLeft | ui::RectCorners::topRight);
    d::Element bottomCorners = d::roundedCorners(8, ui::RectCorners::bottomLeft | ui::RectCorners::bottomRight);
    d::Element clearBackground = d::rectangle().fill(ui::Color::clear());
};

inline const Shared& shared() {
    static const Shared values;
    return values;
}

// The label on white, on light grey while held.
class RowButtonStyle final : public d::ButtonStyle {
public:
    d::Element makeBody(const d::ButtonStyleConfiguration& configuration) const override {
        static const ui::Color pressed = ui::Color::rgb255(0xE5, 0xE5, 0xE5);
        return d::Element(configuration.label)
            .background(configuration.isPressed ? pressed : ui::Color::white(), ui::Edges::all);
    }
};

inline const std::shared_ptr<const d::ButtonStyle>& buttonStyle() {
    static const std::shared_ptr<const d::ButtonStyle> style = std::make_shared<RowButtonStyle>();
    return style;
}

inline d::Element icon(const RecordRowLook& look) {
    auto icon = look.iconURL ? d::remoteImage(*look.iconURL, {}, look.iconSpinner)
                                   .resizable()
                                   .background(look.iconColor)
                                   .frame({.width = 32, .height = 32})
                             : d::image(look.standardIcon);
    return std::move(icon).aspectRatio(std::nullopt, d::ContentMode::fit).clipShape(shared().iconShape);
}

// `text` in `color` and `font`, its first match of `term` highlighted.
inline d::Element highlightedLine(std::string text, const ui::Color& color, const ui::Font& font,
                                  const std::string& term) {
    const ui::TextAttributes plain{color, font, std::nullopt};
    const auto match = platform::foundation::rangeOfCaseInsensitive(text, term);
    if (!match) return d::text(ui::AttributedString(std::move(text), plain));
    ui::AttributedString runs(text.substr(0, match->begin), plain);
    runs.append(
        ui::AttributedString(text.substr(match->begin, match->end - match->begin), {color, font, shared().highlight}));
    runs.append(ui::AttributedString(text.substr(match->end), plain));
    return d::text(std::move(runs));
}

inline d::Element line(std::string text, bool main, const RecordRowLook& look) {
    const auto& values = shared();
    const auto& color = main ? values.mainColor : values.subColor;
    const auto& font = main ? values.mainFont : values.subFont;
    auto line = look.searchTerm ? highlightedLine(std::move(text), color, font, *look.searchTerm)
                                : d::text(std::move(text)).foregroundColor(color);
    if (main) line.font(font).padding(ui::Edges::vertical, 2);
    return std::move(line).lineLimit(1).frame({.minHeight = 21, .alignment = d::Alignment::leading});
}

}  // namespace recordrowfloor

// One row showing `lines` (the main line, then up to two sub lines), the first or the last of its list.
inline platform::declarative::Element floorRecordRow(const RecordRowLook& look, std::vector<std::string> lines,
                                                     bool first, bool last) {
    namespace d = platform::declarative;
    namespace ui = platform::ui;
    using namespace recordrowfloor;
    const double height = lines.size() > 2 ? 79 : 58;
    std::vector<d::Element> texts;
    texts.reserve(lines.size());
    for (std::size_t index = 0; index < lines.size(); ++index) {
        texts.push_back(line(std::move(lines[index]), index == 0, look));
    }
    auto content = d::hstack(d::StackSpec{d::Alignment::center, 16}, icon(look),
                             d::vstack(d::StackSpec{d::Alignment::leading, 0}, std::move(texts)).font(shared().subFont),
                             d::spacer())
                       .padding(ui::Edges::vertical, 8)
                       .padding(ui::Edges::horizontal, 16)
                       .frame({.height = height});
    auto row = d::button([] {}, std::move(content))
                   .buttonStyle(buttonStyle())
                   .accessibilityElement(d::ChildBehavior::combine)
                   .accessibilityAddTraits(ui::AccessibilityTraits::button)
                   .accessibilityIdentifier(look.identifier)
                   .listRowInsets(ui::EdgeInsets{})
                   .listRowSeparator(last ? d::Visibility::hidden : d::Visibility::automatic, d::VerticalEdges::bottom)
                   .listRowBackground(shared().clearBackground);
    if (first) row.clipShape(shared().topCorners);
    if (last) row.clipShape(shared().bottomCorners).padding(ui::Edges::bottom, 16);
    return row;
}

// The rows of a list of `count` records, row `index` showing `lines(index)`, each declared when the list
// builds it.
inline platform::declarative::Element floorRecordRows(std::size_t count, std::shared_ptr<const RecordRowLook> look,
                                                      std::function<std::vector<std::string>(std::size_t)> lines) {
    return platform::declarative::lazyForEachIndex(
        count, [count, look = std::move(look), lines = std::move(lines)](std::size_t index) {
            return floorRecordRow(*look, lines(index), index == 0, index + 1 == count);
        });
}

// A plain list of those rows, `header` (when not empty) in a section above them, the header's row without
// insets on a clear background.
inline platform::declarative::Element floorRecordList(std::size_t count, std::shared_ptr<const RecordRowLook> look,
                                                      std::function<std::vector<std::string>(std::size_t)> lines,
                                                      platform::declarative::Element header = {}) {
    namespace d = platform::declarative;
    std::vector<d::Element> sections;
    if (!header.isEmpty()) {
        sections.push_back(
            d::section(std::nullopt, {std::move(header)
                                          .listRowInsets(platform::ui::EdgeInsets{})
                                          .listRowBackground(recordrowfloor::shared().clearBackground)}));
    }
    return d::list(std::move(sections), floorRecordRows(count, std::move(look), std::move(lines)))
        .listStyle(d::ListStyle::plain)
        .accessibilityElement(d::ChildBehavior::contain);
}

}  // namespace bench
