#include "Wendrith/Classes/Presentation/ProfileMenu/MainBundleText.h"

#include "Platform/Foundation/Bundle.h"

namespace wendrith {

std::string mainBundleText(std::string_view key, std::string_view defaultValue) {
    if (auto text = platform::foundation::Bundle::main()->localizedString(key)) return *text;
    return std::string(defaultValue.empty() ? key : defaultValue);
}

}  // namespace wendrith
