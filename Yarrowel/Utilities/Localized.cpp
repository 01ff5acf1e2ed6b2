/*
 * Reads a key's text from the main bundle, with value_or turning a missing entry into the key.
 */
#include "Yarrowel/Utilities/Localized.h"

#include "Platform/Foundation/Bundle.h"
#include "Platform/Foundation/LabelLookup.h"

namespace yarrowel {

std::string localizedInMainBundle(std::string_view key) {
    return platform::foundation::textOf(*platform::foundation::Bundle::main(), key).value_or(std::string(key));
}

}  // namespace yarrowel
