/*
 * Draws the queue controls from the model's published state and turns presses into calls on the
 * model. A press changes nothing on the screen by itself: the model forwards it, publishes the new
 * state later, and the observed change runs body again. Deleting everything takes two steps, a
 * flag that opens the dialog and the dialog's own button that calls the model.
 */
#include "Tarvelle/Sources/DraftControlPlugin/Views/DraftControlView.h"

#include "Platform/Declarative/BuildContext.h"
#include "Platform/Declarative/Builders.h"
#include "Ravensel/Extensions/Palette.h"
#include "Tarvelle/Sources/Constants.h"
#include "Tarvelle/Sources/DraftControlPlugin/Model/DraftModel.h"
#include "Tarvelle/Sources/Extensions/ColorHexNumber.h"
#include "Tarvelle/Sources/Extensions/StringLocalization.h"
#include "Tarvelle/Sources/Views/StyledButton.h"

namespace tarvelle {

namespace d = platform::declarative;
namespace ui = platform::ui;

namespace {

// Every state other than started, waiting included, gets the start button. The closures hold the
// model by shared pointer, so a press still reaches it when the view value that built the button
// is gone.
d::Element queueButton(const std::shared_ptr<DraftModel>& draftModel) {
    const auto blue = colorFromHex(0x0176D3, 1);
    StyledButton::Style style;
    style.leadingTrailingPadding = 8;
    // The pause style leaves the background at its default and draws the icon in blue; the start
    // style below fills the button blue and draws a white icon.
    if (draftModel->queueState.get() == dastrel::DraftQueueState::started) {
        style.imageName = Constants::DRAFT_PAUSE_BUTTON_ICON;
        style.strokeColor = blue;
        style.borderColor = colorFromHex(0xDDDBDA, 1);
        return d::component<StyledButton>("button-pause-queue", [draftModel] { draftModel->stopQueue(); }, style);
    }
    style.imageName = Constants::DRAFT_PLAY_BUTTON_ICON;
    style.backgroundColor = blue;
    style.strokeColor = ui::Color::white();
    style.borderColor = blue;
    return d::component<StyledButton>("button-start-queue", [draftModel] { draftModel->startQueue(); }, style);
}

}  // namespace

d::Element DraftControlView::body(d::BuildContext& ctx) const {
    ctx.observe(draftModel);
    // The flag lives in the build context under this key, since the view is a value and cannot
    // keep it between builds.
    const auto confirming = ctx.state("showingRemoveAllConfirmation", false);
    // Read once per build so that the button and the text agree: with 3 drafts the button is
    // enabled and the text is formatted with "3", with 0 the button is disabled.
    const auto count = draftModel->drafts.get().size();
    auto deleteAll = d::button([confirming] { confirming.set(true); },
                               d::text(localized("delete-all-button"))
                                   .font(ui::Font::style(ui::TextStyle::subheadline).withWeight(ui::FontWeight::light))
                                   .foregroundColor(colorFromHex(0x0176D3, 1)))
                         .buttonStyle(d::BuiltinButtonStyle::plain)
                         .padding(ui::Edges::top | ui::Edges::bottom | ui::Edges::trailing)
                         .disabled(count == 0)
                         .accessibilityIdentifier("delete-all-button")
                         .confirmationDialog(localized("delete-all-drafts-confirmation-title"), confirming.binding(),
                                             d::TitleVisibility::visible, [draftModel = draftModel] {
                                                 // The actions are built from a captured copy of the
                                                 // model pointer, not from the view. Cancel needs no
                                                 // work of its own, hence the empty action.
                                                 return std::vector<d::Element>{
                                                     d::button(localized("delete-all-button-ok"),
                                                               [draftModel] { draftModel->clearAllDrafts(); },
                                                               d::ButtonRole::destructive),
                                                     d::button(localized("button-cancel"), [] {}, d::ButtonRole::cancel)};
                                             });
    auto controls = d::hstack(d::StackSpec{d::Alignment::center}, queueButton(draftModel), d::spacer(), std::move(deleteAll));
    auto countText = d::text(localizedWithFormat("num-draft-items", {std::to_string(count)}))
                         .font(ui::Font::system(14, ui::FontWeight::regular))
                         .foregroundColor(ravensel::ColorPalette::paletteNeutral10())
                         .padding(ui::Edges::leading)
                         .accessibilityIdentifier("num-draft-items");
    // The count stands in a stack of its own so that the bottom padding of 10 applies to that line
    // and not to the controls above it.
    return d::vstack(d::StackSpec{d::Alignment::center}, std::move(controls),
                     d::hstack(d::StackSpec{}, std::move(countText)).padding(ui::Edges::bottom, 10));
}

}  // namespace tarvelle
