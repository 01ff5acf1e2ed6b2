/*
 * Builds each image by wrapping the matching case struct in the variant. Names and bundle pointers
 * are taken by value and moved in, so the result shares ownership of its bundle.
 */
#include "Pellimore/Services/BrandingService/BrandedBarButtonImage.h"

#include <utility>

namespace pellimore {

BrandedBarButtonImage BrandedBarButtonImage::plusIcon(std::string imageName,
                                                      std::shared_ptr<const platform::foundation::Bundle> bundle) {
    // The outer braces initialise the one member, `kind`; the type named inside them selects the
    // variant case.
    return {PlusIcon{std::move(imageName), std::move(bundle)}};
}

BrandedBarButtonImage BrandedBarButtonImage::syncIcon(std::string imageName,
                                                      std::shared_ptr<const platform::foundation::Bundle> bundle,
                                                      bool disabled) {
    return {SyncIcon{std::move(imageName), std::move(bundle), disabled}};
}

BrandedBarButtonImage BrandedBarButtonImage::none() { return {None{}}; }

}  // namespace pellimore
