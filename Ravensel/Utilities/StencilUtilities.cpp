#include "Ravensel/Utilities/StencilUtilities.h"

#include "Platform/Declarative/Builders.h"
#include "Ravensel/Extensions/ColorHex.h"

namespace ravensel {

namespace d = platform::declarative;
namespace ui = platform::ui;

d::AnimationSpec StencilUtilities::ANIMATION() { return d::AnimationSpec::easeOut(1.2).repeatingForever(true); }

const std::shared_ptr<StencilUtilities>& StencilUtilities::shared() {
    static const auto instance = std::make_shared<StencilUtilities>();
    return instance;
}

d::Element StencilUtilities::makeLandingPageStencil() {
    auto cards = d::vstack(d::StackSpec{d::Alignment::leading, 16}).padding(16);
    return d::scrollView(d::ScrollSpec{ui::Axis::vertical, true}, std::move(cards))
        .background(colorFromHex("#F3F2F2"), ui::Edges::all)
        .accessibilityIdentifier("CardStencil");
}

}  // namespace ravensel
