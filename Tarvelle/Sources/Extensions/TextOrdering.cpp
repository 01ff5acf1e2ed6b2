#include "Tarvelle/Sources/Extensions/TextOrdering.h"

#include "Platform/Foundation/UnicodeText.h"

namespace tarvelle {

bool scalarOrderLess(std::string_view left, std::string_view right) {
    // UTF-8 of NFC text orders bytewise as its code points.
    return platform::foundation::normalizedNFC(left) < platform::foundation::normalizedNFC(right);
}

bool localizedCaseInsensitiveContains(std::string_view text, std::string_view term) {
    const auto locale = platform::foundation::currentLocale();
    return platform::foundation::foldedCase(text, locale).find(platform::foundation::foldedCase(term, locale)) !=
           std::string::npos;
}

}  // namespace tarvelle
