/*
 * Guards the HTML-to-text parser with an encoding check.
 */
#include "Tarvelle/Sources/Extensions/StringHTMLDecoding.h"

#include "Platform/Foundation/UTF8.h"
#include "Ravensel/Utilities/RVLUtilities.h"

namespace tarvelle {

std::optional<std::string> stringFromHTMLEncoded(std::string_view htmlEncodedString) {
    // Malformed bytes end here and never reach the parser; callers must handle the empty optional.
    if (!platform::foundation::isValidUTF8(htmlEncodedString)) return std::nullopt;
    return ravensel::RVLUtilities::parseSpecial(htmlEncodedString);
}

}  // namespace tarvelle
