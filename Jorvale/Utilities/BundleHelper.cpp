/*
 * Looks the bundle up by name on each call and holds no reference.
 */
#include "Jorvale/Utilities/BundleHelper.h"

#include "Platform/Foundation/Bundle.h"

namespace jorvale {

std::shared_ptr<const platform::foundation::Bundle> jorvaleBundle() {
    return platform::foundation::Bundle::named("Jorvale");
}

}  // namespace jorvale
