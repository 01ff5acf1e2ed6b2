/*
 * Looks up a text in the main bundle and falls back to a non-empty default, then to the key
 * itself.
 */
#include "Wendrith/Classes/Presentation/ProfileMenu/MainBundleText.h"

#include "Platform/Foundation/Bundle.h"
#include "Platform/Foundation/LabelLookup.h"

namespace wendrith {

std::string mainBundleText(std::string_view key, std::string_view defaultValue) {
    if (auto text = platform::foundation::textOf(*platform::foundation::Bundle::main(), key)) return *text;
    return std::string(defaultValue.empty() ? key : defaultValue);
}

}  // namespace wendrith
