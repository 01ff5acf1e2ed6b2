#include "Quintarel/Classes/Presentation/Views/PackletChevron.h"

#include "Outside/Marrowind/UtilityIcon.h"
#include "Platform/Declarative/Builders.h"
#include "Ravensel/Extensions/Palette.h"
#include "Ravensel/Utilities/DesignSystemImages.h"

namespace quintarel {

namespace dcl = platform::declarative;

dcl::Element packletChevron() {
    // Made once: whether the design system draws the icon does not change, and drawing it to find out is a
    // PNG drawn and decoded, which every render of the offline rows would repeat.
    static const dcl::Element chevron = [] {
        constexpr int kChevron = 31;
        const auto& tint = ravensel::UIColorPalette::paletteNeutral50();
        const auto drawn = outside::marrowind::qvdsIconUtility(
            kChevron, outside::marrowind::Color{tint.red(), tint.green(), tint.blue(), tint.alpha()}, 16);
        if (!drawn) return dcl::empty();
        return dcl::image(ravensel::utilityIconImage(kChevron, tint, 16))
            .resizable()
            .frame({.width = 16, .height = 16})
            .aspectRatio(std::nullopt, dcl::ContentMode::fit);
    }();
    return chevron;
}

}  // namespace quintarel
