/*
 * Finds the bundle by name on each call and hands it to the text lookup, with no pointer kept
 * here.
 */
#include "Corvessa/Console/Views/CorvessaBundle.h"

#include "Platform/Foundation/Bundle.h"
#include "Platform/Foundation/LabelLookup.h"

namespace corvessa {

std::shared_ptr<const platform::foundation::Bundle> corvessaBundle() {
    return platform::foundation::Bundle::named("Corvessa");
}

std::string consoleString(std::string_view key) {
    // The temporary shared pointer lives until the lookup returns, which keeps the bundle alive
    // for it.
    return platform::foundation::localizedString(key, *corvessaBundle());
}

}  // namespace corvessa
