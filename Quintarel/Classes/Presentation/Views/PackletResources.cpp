/*
 * Supplies the offline screens with images, colours and texts, falling back to an empty image or
 * the key itself when a look-up finds nothing.
 */
#include "Quintarel/Classes/Presentation/Views/PackletResources.h"

#include "Jorvale/Extensions/Palette.h"
#include "Platform/Foundation/Bundle.h"
#include "Platform/Foundation/LabelLookup.h"

namespace quintarel {

std::shared_ptr<const platform::foundation::Bundle> packletBundle() {
    return platform::foundation::Bundle::named("Quintarel");
}

platform::ui::Image packletImage(const std::string& name) {
    return platform::ui::Image::named(name, packletBundle()).value_or(platform::ui::Image());
}

const platform::ui::Color& packletProgressColor() {
    // Built on the first call and kept for the life of the program, so the returned reference
    // stays valid.
    static const platform::ui::Color color(0.27058823529411763, 0.7764705882352941, 0.35294117647058826, 1);
    return color;
}

const platform::ui::Color& packletTrackColor() { return jorvale::ColorPalette::gray5(); }

std::string mainBundleText(const std::string& key) {
    return platform::foundation::textOf(*platform::foundation::Bundle::main(), key).value_or(key);
}

}  // namespace quintarel
