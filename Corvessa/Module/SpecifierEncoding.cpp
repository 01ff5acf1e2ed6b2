/*
 * Percent-encodes a module specifier by leaving alone only the bytes in the host character set.
 */
#include "Corvessa/Module/SpecifierEncoding.h"

#include "Platform/Foundation/PercentEncoding.h"

namespace corvessa {

std::string encodeModuleSpecifier(std::string_view specifier) {
    return platform::foundation::percentEncode(specifier, platform::foundation::kHostCharacters);
}

}  // namespace corvessa
