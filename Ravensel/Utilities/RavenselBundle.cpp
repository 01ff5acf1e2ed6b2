/*
 * Looks the framework's resource bundle up by its id on each call and keeps only the id string
 * between calls.
 */
#include "Ravensel/Utilities/RavenselBundle.h"

#include "Platform/Foundation/Bundle.h"

namespace ravensel {

const std::string& ravenselBundleId() {
    static const std::string identifier = "Ravensel";
    return identifier;
}

std::shared_ptr<const platform::foundation::Bundle> ravenselBundle() {
    return platform::foundation::Bundle::named(ravenselBundleId());
}

}  // namespace ravensel
