/*
 * Shows one stencil image inside a view and leaves the pulsing to startStencilPulse(), which
 * stopAnimation() ends by clearing the layer's animations.
 */
#include "Jorvale/Stencil/MobileHomeDefaultStencilImageView.h"

#include "Jorvale/Stencil/StencilPulse.h"
#include "Jorvale/Utilities/BundleHelper.h"
#include "Platform/UI/ImageView.h"
#include "Platform/UI/LayoutConstraint.h"

namespace jorvale {

namespace ui = platform::ui;

void MobileHomeDefaultStencilImageView::didInit() {
    View::didInit();
    auto image = ui::make<ui::ImageView>(ui::Image::named("stencil", jorvaleBundle()));
    addSubview(image);
    // Otherwise constraints derived from the autoresizing mask could conflict with those activated
    // below.
    image->setTranslatesAutoresizingMaskIntoConstraints(false);
    ui::LayoutConstraint::activate({image->topAnchor().constraint(topAnchor()),
                                    image->bottomAnchor().constraint(bottomAnchor()),
                                    image->leadingAnchor().constraint(leadingAnchor())});
    setAlpha(0.01);
}

// shared_from_this() requires that a shared_ptr already owns the view.
void MobileHomeDefaultStencilImageView::startAnimation() { startStencilPulse(shared_from_this()); }

void MobileHomeDefaultStencilImageView::stopAnimation() {
    setHidden(true);
    layer().removeAllAnimations();
}

}  // namespace jorvale
