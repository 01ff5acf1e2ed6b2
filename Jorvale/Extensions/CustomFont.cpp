/*
 * Looks a font up by name and registers the bundled files only after a miss, so names already
 * known cost no file access here.
 */
#include "Jorvale/Extensions/CustomFont.h"

#include "Jorvale/Utilities/BundleHelper.h"
#include "Platform/Foundation/Bundle.h"
#include "Platform/Foundation/URL.h"
#include "Platform/UI/FontRegistry.h"

#include <iostream>

namespace jorvale {

namespace {

void registerBundledFonts() {
    auto bundle = jorvaleBundle();
    // A null bundle and a folder that cannot be listed both end up as nullopt and share the
    // message below.
    auto files = bundle ? bundle->pathsForResources("otf") : std::nullopt;
    if (!files) {
        std::cout << "failed to get font resources" << std::endl;
        return;
    }
    // One file's failure does not stop the rest from being registered.
    for (const auto& file : *files) {
        if (!platform::ui::FontRegistry::registerFile(file.string())) {
            std::cout << "failed to register custom font: " << platform::foundation::URL::fileURL(file.string()).absoluteString()
                      << std::endl;
        }
    }
}

}  // namespace

std::optional<platform::ui::Font> customFont(std::string_view name, double size) {
    if (auto font = platform::ui::Font::named(name, size)) return font;
    registerBundledFonts();
    return platform::ui::Font::named(name, size);
}

}  // namespace jorvale
