/*
 * Picks the picture first, remote or standard, then sends it through one shared tail of modifiers,
 * so both kinds of icon leave with the same outline and identifier.
 */
#include "Ravensel/BaseComponents/RecordIcon.h"

#include "Platform/Declarative/Builders.h"
#include "Ravensel/Extensions/ColorHex.h"
#include "Ravensel/Utilities/DesignSystemImages.h"

namespace ravensel {

namespace d = platform::declarative;

namespace {

// Every icon clips to the same shape: made once, its copies share it.
const d::Element& iconShape() {
    static const d::Element shape = d::roundedRectangle(4, d::CornerStyle::continuous);
    return shape;
}

}  // namespace

d::Element recordIcon(const std::optional<std::string>& iconUrl, const std::optional<std::string>& iconColor) {
    d::Element icon;
    // Both values are needed: an address without a colour, or a colour without an address, falls
    // to the standard icon. An empty string still counts as present.
    if (iconUrl && iconColor) {
        icon = d::remoteImage(*iconUrl, {}, true)
                   .resizable()
                   .background(colorFromHex(*iconColor))
                   .frame({.width = 32, .height = 32});
    } else {
        icon = d::image(standardIconImage(28, 32));
    }
    return std::move(icon)
        .aspectRatio(std::nullopt, d::ContentMode::fit)
        .clipShape(iconShape())
        .accessibilityIdentifier("icon");
}

}  // namespace ravensel
