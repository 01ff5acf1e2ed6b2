/*
 * Draws a text with a font from getFont() and a colour parsed from its hexadecimal form at each
 * build, and converts weights to and from their raw texts. Parsing compares against rawValue(), so
 * the spellings are kept in one place.
 */
#include "Ravensel/BaseComponents/QuorvaneText.h"

#include "Platform/Declarative/Builders.h"
#include "Ravensel/Extensions/ColorHex.h"

namespace ravensel {

namespace dcl = platform::declarative;
namespace ui = platform::ui;

std::string_view rawValue(QVFontWeight weight) {
    switch (weight) {
        case QVFontWeight::regular: return "regular";
        case QVFontWeight::semibold: return "semibold";
        case QVFontWeight::bold: return "bold";
    }
    // Reached only for a value outside the enumerators.
    return {};
}

std::optional<QVFontWeight> qvFontWeightFromRawValue(std::string_view text) {
    // The weights are listed by hand: a new one must be added here as well as to the switches, or
    // its text would parse to nothing. An empty text matches none of them.
    for (auto weight : {QVFontWeight::regular, QVFontWeight::semibold, QVFontWeight::bold}) {
        if (rawValue(weight) == text) return weight;
    }
    return std::nullopt;
}

QuorvaneText::QuorvaneText(std::string text, std::int64_t fontSize, QVFontWeight fontWeight, std::string color)
    : text_(std::move(text)), fontSize_(fontSize), fontWeight_(fontWeight), color_(std::move(color)) {}

ui::Font QuorvaneText::getFont(std::int64_t size, QVFontWeight weight) {
    const auto points = static_cast<double>(size);
    switch (weight) {
        case QVFontWeight::regular: return ui::Font::system(points, ui::FontWeight::regular);
        case QVFontWeight::semibold: return ui::Font::system(points, ui::FontWeight::semibold);
        case QVFontWeight::bold: return ui::Font::system(points, ui::FontWeight::bold);
    }
    // Fallback for a value outside the enumerators: the size is kept and no weight is passed.
    return ui::Font::system(points);
}

dcl::Element QuorvaneText::body(dcl::BuildContext&) const {
    return dcl::text(text_)
        .font(getFont(fontSize_, fontWeight_))
        .foregroundColor(colorFromHex(color_))
        .frame({.maxWidth = dcl::FrameSpec::infinity, .alignment = dcl::Alignment::leading});
}

}  // namespace ravensel
