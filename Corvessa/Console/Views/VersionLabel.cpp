/*
 * Wraps an element in a fixed chain of style modifiers that makes it a small green pill.
 */
#include "Corvessa/Console/Views/VersionLabel.h"

#include "Platform/Declarative/Builders.h"
#include "Platform/Declarative/Effects.h"

#include <utility>

namespace corvessa {

namespace d = platform::declarative;
namespace ui = platform::ui;

d::Element versionLabel(d::Element content) {
    auto gradient = d::linearGradient({ui::Color::system(ui::SystemColor::green), ui::Color::rgb255(60, 137, 80)},
                                      ui::UnitPoint::topLeading(), ui::UnitPoint::bottomTrailing());
    // The order matters: padding comes before the background so the gradient covers it too, and
    // the shadow comes after the clipping so that it is not cut off.
    return std::move(content)
        .padding(5)
        .background(std::move(gradient))
        .foregroundColor(ui::Color::white())
        .font(ui::Font::system(13))
        .clipShape(d::roundedRectangle(5, d::CornerStyle::continuous))
        .shadow(ui::Color::black().withAlpha(0.33), 1);
}

}  // namespace corvessa
