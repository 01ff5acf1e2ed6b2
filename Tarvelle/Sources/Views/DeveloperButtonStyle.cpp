/*
 * Builds the style afresh on each call, with one blue for fill and outline so that no separate
 * border shows; imageName keeps its empty default.
 */
#include "Tarvelle/Sources/Views/DeveloperButtonStyle.h"

#include "Tarvelle/Sources/Extensions/ColorHexNumber.h"

namespace tarvelle {

StyledButtonStyle developerButtonStyle() {
    const auto blue = colorFromHex(0x0176D3, 1);
    return StyledButtonStyle{.backgroundColor = blue,
                             .strokeColor = platform::ui::Color::white(),
                             .borderColor = blue,
                             .leadingTrailingPadding = 8};
}

}  // namespace tarvelle
