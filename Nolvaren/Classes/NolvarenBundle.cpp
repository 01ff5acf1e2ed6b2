/*
 * Looks up Nolvaren's resource bundle by name at each call and takes images from it, so callers
 * never handle a missing image.
 */
#include "Nolvaren/Classes/NolvarenBundle.h"

#include "Platform/Foundation/Bundle.h"

namespace nolvaren {

std::shared_ptr<const platform::foundation::Bundle> nolvarenBundle() {
    return platform::foundation::Bundle::named("Nolvaren");
}

platform::ui::Image nolvarenImage(const std::string& name) {
    return platform::ui::Image::named(name, nolvarenBundle()).value_or(platform::ui::Image());
}

}  // namespace nolvaren
