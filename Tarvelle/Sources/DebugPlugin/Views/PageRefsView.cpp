/*
 * Shows a button that opens the playground as a sheet. One boolean state drives both directions:
 * the button sets it to true, and the playground's dismiss closure sets it back to false.
 */
#include "Tarvelle/Sources/DebugPlugin/Views/PageRefsView.h"

#include "Platform/Declarative/BuildContext.h"
#include "Platform/Declarative/Builders.h"
#include "Tarvelle/Sources/DebugPlugin/Views/PageRefsPlaygroundView.h"
#include "Tarvelle/Sources/Extensions/ColorHexNumber.h"
#include "Tarvelle/Sources/Models/NetworkMonitor.h"
#include "Tarvelle/Sources/Views/StyledButton.h"

namespace tarvelle {

namespace d = platform::declarative;

d::Element PageRefsView::body(d::BuildContext& ctx) const {
    // The handle is copied into the button, the sheet and the dismiss closure, so all of them act
    // on the same state and not on separate flags.
    const auto showing = ctx.state("showingPrimePageRefDialog", false);
    StyledButton::Style style;
    style.backgroundColor = colorFromHex(0x0176D3, 1);
    style.borderColor = colorFromHex(0x0176D3, 1);
    style.strokeColor = platform::ui::Color::white();
    style.leadingTrailingPadding = 8;
    auto row = d::hstack(d::StackSpec{},
                         d::component<StyledButton>("prime-page-ref", [showing] { showing.set(true); }, style))
                   .padding()
                   .sheet(showing.binding(), {}, [model = model, debugModel = debugPluginModel, showing] {
                       // The playground gets the shared network monitor, so its logger switches
                       // act on the same monitor as other users of that instance.
                       return d::component<PageRefsPlaygroundView>(model, NetworkMonitor::shared(), debugModel,
                                                                   PageRefsPlaygroundView::kExamplePageRef,
                                                                   [showing] { showing.set(false); });
                   });
    return d::vstack(d::StackSpec{d::Alignment::center}, std::move(row));
}

}  // namespace tarvelle
