#include "Ravensel/BaseComponents/QuorvaneCard.h"

#include "Platform/Declarative/Builders.h"
#include "Ravensel/Extensions/Palette.h"

#include <vector>

namespace ravensel {

namespace dcl = platform::declarative;
namespace ui = platform::ui;

namespace {

constexpr double kTitleFontSize = 18;
constexpr double kTitleBottomPadding = 10.25;
constexpr double kSidePadding = 16;
constexpr double kTopPaddingWithTitle = 16;
constexpr double kCardCornerRadius = 8;

}  // namespace

QuorvaneCard::QuorvaneCard(std::optional<std::string> label, std::optional<std::string> id,
                           std::optional<ui::Color> titleColor, const std::function<dcl::Element()>& content)
    : label_(std::move(label)),
      id_(std::move(id).value_or("")),
      titleColor_(titleColor.value_or(ColorPalette::gray9())),
      content_(content()) {}

dcl::Element QuorvaneCard::title() const {
    return dcl::text(*label_)
        .font(ui::Font::system(kTitleFontSize, ui::FontWeight::semibold))
        .foregroundColor(titleColor_)
        .frame({.maxWidth = dcl::FrameSpec::infinity, .alignment = dcl::Alignment::leading})
        .padding(ui::Edges::bottom, kTitleBottomPadding)
        .padding(ui::Edges::horizontal, kSidePadding);
}

dcl::Element QuorvaneCard::body(dcl::BuildContext&) const {
    std::vector<dcl::Element> rows;
    if (hasTitle()) rows.push_back(title());
    rows.push_back(content_);
    return dcl::vstack({dcl::Alignment::center, 0}, std::move(rows))
        .frame({.maxWidth = dcl::FrameSpec::infinity, .alignment = dcl::Alignment::topLeading})
        .padding(ui::Edges::top, hasTitle() ? kTopPaddingWithTitle : 0)
        .background(ui::Color::white(), ui::Edges::all)
        .clipShape(dcl::roundedRectangle(kCardCornerRadius, dcl::CornerStyle::continuous), true)
        .accessibilityElement(dcl::ChildBehavior::contain)
        .accessibilityIdentifier("card_" + id_);
}

}  // namespace ravensel
