/*
 * Looks up the Yarrowel resource bundle by name and takes the "more" image from it.
 */
#include "Yarrowel/Utilities/YarrowelBundle.h"

namespace yarrowel {

std::shared_ptr<const platform::foundation::Bundle> yarrowelBundle() {
    return platform::foundation::Bundle::named("Yarrowel");
}

std::optional<platform::ui::Image> moreImage() { return platform::ui::Image::named("more", yarrowelBundle()); }

}  // namespace yarrowel
