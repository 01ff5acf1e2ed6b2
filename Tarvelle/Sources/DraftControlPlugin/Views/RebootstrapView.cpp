/*
 * Builds a one-button screen whose tap calls rebootstrap on the view model held in the build
 * context's state.
 */
#include "Tarvelle/Sources/DraftControlPlugin/Views/RebootstrapView.h"

#include "Platform/Declarative/BuildContext.h"
#include "Platform/Declarative/Builders.h"
#include "Tarvelle/Sources/Constants.h"
#include "Tarvelle/Sources/DraftControlPlugin/Model/VSDKModel.h"
#include "Tarvelle/Sources/Extensions/ColorHexNumber.h"
#include "Tarvelle/Sources/Views/StyledButton.h"

namespace tarvelle {

namespace d = platform::declarative;
namespace ui = platform::ui;

d::Element RebootstrapView::body(d::BuildContext& ctx) const {
    // The model lives as long as the screen, whatever model a later rendering hands in.
    const auto model = ctx.stateObject<VSDKModel>("vsdkModel", [this] { return vsdkModel; });
    // Background and border take the same hex number, so a change of colour has to touch both
    // lines.
    StyledButton::Style style;
    style.imageName = Constants::REBOOTSTRAP_BUTTON_ICON;
    style.backgroundColor = colorFromHex(0x0176D3, 1);
    style.strokeColor = ui::Color::white();
    style.borderColor = colorFromHex(0x0176D3, 1);
    style.leadingTrailingPadding = 8;
    // The action captures its own shared pointer to the model, so a tap finds the model alive even
    // after this view value is gone.
    return d::vstack(d::StackSpec{d::Alignment::center},
                     d::component<StyledButton>("button-rebootstrap", [model] { model->rebootstrap(); }, style))
        .padding(ui::Edges::vertical | ui::Edges::trailing)
        .buttonStyle(d::BuiltinButtonStyle::plain);
}

}  // namespace tarvelle
