#include "Ravensel/BaseComponents/QuorvaneAction.h"

#include "Outside/Marrowind/DesignTokens.h"
#include "Platform/Declarative/Builders.h"
#include "Platform/UI/Image.h"

namespace ravensel {

namespace d = platform::declarative;
namespace ui = platform::ui;

namespace {

// The design system's background colour 61 (clear when the design system lacks it).
ui::Color actionSymbolColor() {
    const auto color = outside::marrowind::qvdsColor(outside::marrowind::ColorBg{61});
    if (!color) return ui::Color::clear();
    return ui::Color(color->red, color->green, color->blue, color->alpha);
}

}  // namespace

QuorvaneAction::QuorvaneAction(QVAction action, std::function<void()> tapAction)
    : action(action), tapAction(std::move(tapAction)) {}

std::string QuorvaneAction::getActionText() const {
    switch (action) {
        case QVAction::directions: return "Get Directions";
        case QVAction::barcode: return "Scan";
        case QVAction::camera: return "Take Photo";
        case QVAction::upload: return "Upload";
    }
    return {};
}

d::Element QuorvaneAction::body(d::BuildContext&) const {
    auto symbol = d::image(ui::Image::system(std::string(rawValue(action))))
                      .resizable()
                      .frame({.width = 60, .height = 60, .alignment = d::Alignment::center})
                      .aspectRatio(std::nullopt, d::ContentMode::fit)
                      .foregroundColor(actionSymbolColor());
    auto caption = d::text(getActionText())
                       .font(ui::Font::system(14, ui::FontWeight::regular))
                       .frame({.width = 96, .alignment = d::Alignment::center})
                       .multilineTextAlignment(d::TextAlignment::center);
    return d::vstack(d::StackSpec{d::Alignment::center, std::nullopt},
                     d::button([tap = tapAction] { if (tap) tap(); }, std::move(symbol)), std::move(caption));
}

}  // namespace ravensel
