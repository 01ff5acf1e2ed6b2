/*
 * Looks the bundle up by an identifier that is built on first use and then shared by reference.
 */
#include "Ravensel/Utilities/FrameworkBundle.h"

#include "Platform/Foundation/Bundle.h"

namespace ravensel {

const std::string& frameworkBundleId() {
    static const std::string identifier = "Ravensel";
    return identifier;
}

std::shared_ptr<const platform::foundation::Bundle> frameworkBundle() {
    return platform::foundation::Bundle::named(frameworkBundleId());
}

}  // namespace ravensel
