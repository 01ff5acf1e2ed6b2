/*
 * Assembles a button from the inside out: label() makes the text with its optional icon, and
 * body() wraps it in the tappable area, outline, fill and colour. The style's values are copied
 * into const members at construction, so later changes to the caller's style have no effect.
 */
#include "Tarvelle/Sources/Views/StyledButton.h"

#include "Platform/Declarative/Builders.h"
#include "Platform/Foundation/Bundle.h"
#include "Tarvelle/Sources/Extensions/ColorHexNumber.h"
#include "Tarvelle/Sources/Extensions/StringLocalization.h"

namespace tarvelle {

namespace d = platform::declarative;
namespace ui = platform::ui;

namespace {

// Template rendering ignores the asset's own colours, so the icon takes the strokeColor that
// body() sets as foreground. An image the bundle lacks gives an empty element.
d::Element icon(const std::string& imageName) {
    auto picture = ui::Image::named(imageName, platform::foundation::Bundle::main());
    if (!picture) return d::Element();
    return d::image(*picture)
        .renderingMode(ui::RenderingMode::alwaysTemplate)
        .resizable()
        .aspectRatio(std::nullopt, d::ContentMode::fit)
        .frame({.width = 24, .height = 24});
}

}  // namespace

ui::Color StyledButtonStyle::defaultStrokeColor() { return colorFromHex(0x0176D3, 1); }

ui::Color StyledButtonStyle::defaultBorderColor() { return colorFromHex(0xDDDBDA, 1); }

StyledButton::StyledButton(std::string text, std::function<void()> onClick, Style style)
    : text(std::move(text)),
      imageName(std::move(style.imageName)),
      backgroundColor(style.backgroundColor),
      strokeColor(style.strokeColor),
      borderColor(style.borderColor),
      leadingTrailingPadding(style.leadingTrailingPadding),
      onClick(std::move(onClick)) {}

d::Element StyledButton::label() const {
    auto title = d::text(localized(text));
    // The branch tests only the name, so a missing asset still gets the icon spacing. These
    // paddings add to the outer one: with the default 34, the text has 18 + 34 = 52 points after
    // it.
    d::Element content =
        imageName ? d::hstack(d::StackSpec{d::Alignment::center}, icon(*imageName),
                              std::move(title).padding(ui::Edges::leading, 5).padding(ui::Edges::trailing, 18))
                  : d::hstack(d::StackSpec{d::Alignment::center}, std::move(title));
    return std::move(content)
        .font(ui::Font::style(ui::TextStyle::headline))
        .padding(ui::Edges::vertical, 10)
        .padding(ui::Edges::horizontal, leadingTrailingPadding);
}

d::Element StyledButton::body(d::BuildContext&) const {
    auto outline = d::roundedRectangle(3, d::CornerStyle::continuous).stroke({.color = borderColor, .lineWidth = 1.5});
    // Calling an empty std::function throws std::bad_function_call, so an empty onClick is
    // replaced by a handler that does nothing.
    auto tappable = d::button(
                        onClick ? onClick : [] {}, label())
                        .overlay(std::move(outline))
                        .background(backgroundColor, ui::Edges::all)
                        .foregroundColor(strokeColor);
    // This padding lies outside the fill and outline, so it spaces the button from its neighbours
    // without enlarging the coloured area.
    return d::hstack(d::StackSpec{d::Alignment::center}, std::move(tappable)).padding();
}

}  // namespace tarvelle
