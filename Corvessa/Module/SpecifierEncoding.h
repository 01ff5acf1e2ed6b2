// The one encoding of module specifiers for URLs and file names: every UTF-8 byte outside the letters,
// the digits and ! $ & ' ( ) * + , - . : ; = [ ] _ ~ becomes "%" and two upper-case hexadecimal digits
// ("a/b" gives "a%2Fb", "@x" gives "%40x").
//
// Thread safety: a pure function.
#pragma once

#include "Corvessa/Export.h"

#include <string>
#include <string_view>

namespace corvessa {

CORVESSA_EXPORT std::string encodeModuleSpecifier(std::string_view specifier);

}  // namespace corvessa
