#include "Yarrowel/Utilities/Localized.h"

#include "Platform/Foundation/Bundle.h"

namespace yarrowel {

std::string localizedInMainBundle(std::string_view key) {
    return platform::foundation::Bundle::main()->localizedString(key).value_or(std::string(key));
}

}  // namespace yarrowel
