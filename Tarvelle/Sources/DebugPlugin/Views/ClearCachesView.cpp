/*
 * Lays out one centred, padded button whose press calls clearCaches on the shared debug model.
 */
#include "Tarvelle/Sources/DebugPlugin/Views/ClearCachesView.h"

#include "Platform/Declarative/BuildContext.h"
#include "Platform/Declarative/Builders.h"
#include "Tarvelle/Sources/DebugPlugin/Model/DebugPluginModel.h"
#include "Tarvelle/Sources/Extensions/ColorHexNumber.h"
#include "Tarvelle/Sources/Views/StyledButton.h"

namespace tarvelle {

namespace d = platform::declarative;
namespace ui = platform::ui;

d::Element ClearCachesView::body(d::BuildContext& ctx) const {
    ctx.observe(debugPluginModel);
    StyledButton::Style style;
    style.backgroundColor = colorFromHex(0x0176D3, 1);
    style.borderColor = colorFromHex(0x0176D3, 1);
    style.strokeColor = ui::Color::white();
    style.leadingTrailingPadding = 8;
    // The closure holds its own shared pointer to the model instead of this, so a press doesn't
    // depend on the view value that built the button still existing.
    auto button = d::component<StyledButton>("clear-caches", [model = debugPluginModel] { model->clearCaches(); }, style);
    return d::vstack(d::StackSpec{d::Alignment::center},
                     d::hstack(d::StackSpec{d::Alignment::center}, std::move(button)).padding());
}

}  // namespace tarvelle
