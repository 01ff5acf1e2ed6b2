/*
 * Starts the alpha pulse that the UI-kit stencils share.
 */
#include "Jorvale/Stencil/StencilPulse.h"

#include "Platform/UI/Animation.h"
#include "Platform/UI/View.h"

namespace jorvale {

namespace ui = platform::ui;

void startStencilPulse(const std::shared_ptr<ui::View>& stencil) {
    // Set outside the animation block, so this is the value the pulse starts from and reverses to.
    stencil->setAlpha(0.01);
    constexpr auto options =
        ui::AnimationOptions::allowUserInteraction | ui::AnimationOptions::repeat | ui::AnimationOptions::autoreverse;
    // The weak pointer keeps the animation block from extending the view's life.
    ui::animate(ui::Seconds(1.0), ui::Seconds(0), options, [weak = std::weak_ptr<ui::View>(stencil)] {
        if (auto view = weak.lock()) view->setAlpha(0.1);
    });
}

}  // namespace jorvale
