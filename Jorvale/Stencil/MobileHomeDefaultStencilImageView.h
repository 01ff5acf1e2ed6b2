// The simple UI-kit stencil: the kit's "stencil" image pinned to the view's top, bottom and leading edges
// (it keeps its own width). It starts visible but nearly transparent (alpha 0.01).
//
// Thread safety: main thread only, like every view.
#pragma once

#include "Jorvale/Export.h"
#include "Platform/UI/View.h"

namespace jorvale {

class JORVALE_EXPORT MobileHomeDefaultStencilImageView : public platform::ui::View {
public:
    // Made with ui::make<MobileHomeDefaultStencilImageView>().
    MobileHomeDefaultStencilImageView() = default;

    void didInit() override;

    // Alpha 0.01, then the pulse to 0.1 and back (1 s each way, repeating). Leaves `hidden` as it is, so
    // after stopAnimation() the caller un-hides the view.
    virtual void startAnimation();
    // Hides the view and removes its layer's animations; it stays in its superview.
    virtual void stopAnimation();
};

}  // namespace jorvale
