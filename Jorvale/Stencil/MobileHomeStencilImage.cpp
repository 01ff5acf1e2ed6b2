/*
 * Builds a placeholder from bundle images and pulses it through declarative state. The body reads
 * its opacity from the state, and appearing changes that state inside a repeating animation, so
 * the view itself holds no timer.
 */
#include "Jorvale/Stencil/MobileHomeStencilImage.h"

#include "Jorvale/Utilities/BundleHelper.h"
#include "Platform/Declarative/BuildContext.h"
#include "Platform/Declarative/Builders.h"
#include "Platform/Declarative/Transaction.h"

namespace jorvale {

namespace declarative = platform::declarative;
namespace ui = platform::ui;

namespace {

// The kit's image `name`, fitted into whatever frame it gets; an empty image when the bundle lacks it.
declarative::Element fittedStencil(std::string_view name) {
    return declarative::image(ui::Image::named(name, jorvaleBundle()).value_or(ui::Image()))
        .resizable()
        .aspectRatio(std::nullopt, declarative::ContentMode::fit);
}

}  // namespace

declarative::Element MobileHomeStencilImage::body(declarative::BuildContext& ctx) const {
    // 0.1 is only the initial value; once the state has been set, a rebuilt body reads what was
    // stored.
    auto opacity = ctx.state<double>("opacity", 0.1);
    return declarative::vstack(
               {declarative::Alignment::leading, 23}, fittedStencil("titleStencil").frame({.height = 37}),
               declarative::hstack({declarative::Alignment::center, std::nullopt}, fittedStencil("columnStencil"),
                                   declarative::spacer(), fittedStencil("columnStencil"), declarative::spacer(),
                                   fittedStencil("columnStencil"), declarative::spacer()))
        .frame({.height = 170.67})
        .opacity(opacity.get())
        .onAppear([opacity, animation = animation_] {
            // The handler captures the state handle and a copy of the animation rather than this,
            // so it does not depend on the component value still existing when the view appears.
            declarative::withAnimation(animation, [&] { opacity.set(0.01); });
        })
        .padding(ui::EdgeInsets{4, 16, 12, 0});
}

}  // namespace jorvale
