/*
 * Draws one draft as a table-like row whose layout depends on whether the record carries error
 * messages. body asks draftErrors once and passes the outcome to contentLine and errorBlock, while
 * the small predicates below read the record's fields to choose the title and the buttons. The
 * errors' Undo button and the swipe action do not delete by themselves: both act on the showAlert
 * state, and the alert bound to it calls the delete callback. The position flags affect only the
 * separator and the rounded corners.
 */
#include "Nolvaren/Classes/Presentation/Views/Rows/QuorvaneDraftRow.h"

#include "Nolvaren/Classes/Extensions/StringLocalized.h"
#include "Nolvaren/Classes/NolvarenBundle.h"
#include "Platform/Declarative/Builders.h"
#include "Platform/Declarative/BuildContext.h"
#include "Platform/Dispatch/DispatchQueue.h"
#include "Platform/Foundation/Bundle.h"
#include "Ravensel/Extensions/ColorHex.h"
#include "Ravensel/Extensions/Palette.h"
#include "Ravensel/Extensions/RoundedCorner.h"

namespace nolvaren {

namespace dcl = platform::declarative;
namespace ui = platform::ui;
using ravensel::ColorPalette;

namespace {

const ui::Color& errorColor() {
    // Parsed once on the first call; later calls return the same object.
    static const ui::Color color = ravensel::colorFromHex("#BA0517");
    return color;
}

std::string undoTitle() { return localized("draft_discard_dialog_undo", "Undo"); }

dcl::Element separator(double indent) {
    return dcl::rectangle().fill(ColorPalette::gray5()).frame({.height = 0.5}).padding(ui::Edges::leading, indent);
}

}  // namespace

QuorvaneDraftRow::QuorvaneDraftRow(ravensel::RecordRepresentation record, std::function<void()> onEditTap,
                                   std::function<void()> onDeleteTap, bool isFirstRow, bool isLastRow)
    : record_(std::move(record)),
      onEditTap_(std::move(onEditTap)),
      onDeleteTap_(std::move(onDeleteTap)),
      isFirstRow_(isFirstRow),
      isLastRow_(isLastRow) {}

// All or nothing: a single entry that is not text discards the whole list, so "A" followed by a
// number gives no errors, not just "A". body then treats the row as error-free, exactly as it does
// for a missing field or an empty list.
std::vector<std::string> QuorvaneDraftRow::draftErrors() const {
    const auto found = record_.fields().find("errors");
    if (found == record_.fields().end() || !found->second.arrayValue()) return {};
    std::vector<std::string> errors;
    for (const auto& value : *found->second.arrayValue()) {
        if (!value.stringValue()) return {};
        errors.push_back(*value.stringValue());
    }
    return errors;
}

// A missing or non-text "operationType" counts as not an update, so the row is titled as a
// creation and gets no Edit button.
bool QuorvaneDraftRow::isUpdateType() const {
    const auto found = record_.fields().find("operationType");
    return found != record_.fields().end() && found->second.stringValue() && *found->second.stringValue() == "update";
}

bool QuorvaneDraftRow::errorsAreResolvable() const {
    const auto found = record_.fields().find("unresolvable");
    if (found == record_.fields().end()) return false;
    // The flag has three outcomes: false makes the errors resolvable, true makes them
    // unresolvable, and a value that is no Bool leaves the flag empty, which also hides Edit.
    const auto flag = found->second.boolValue();
    return flag && !*flag;
}

std::string QuorvaneDraftRow::getDraftTitle() const {
    return localized("draft_title", "Draft") + " " +
           (isUpdateType() ? localized("draft_update_title", "Update") : localized("draft_create_title", "Creation"));
}

dcl::Element QuorvaneDraftRow::icon(bool hasErrors) const {
    // The remote icon needs both its URL and its colour. If either is missing, the bundled drafts
    // icon on a fixed blue is used.
    dcl::Element picture = record_.iconUrl() && record_.iconColor()
                               ? dcl::remoteImage(*record_.iconUrl(), {}, true)
                                     .resizable()
                                     .background(ravensel::colorFromHex(*record_.iconColor()), ui::Edges::all)
                               : dcl::image(nolvarenImage("drafts-icon"))
                                     .resizable()
                                     .aspectRatio(std::nullopt, dcl::ContentMode::fit)
                                     .background(ravensel::colorFromHex("#1B96FF"), ui::Edges::all);
    // These calls are made for their effect on picture itself, which is why their result is not
    // kept. Both kinds of icon get the same size and rounding here.
    picture.frame({.width = 32, .height = 32, .alignment = dcl::Alignment::leading})
        .clipShape(dcl::roundedRectangle(4, dcl::CornerStyle::continuous));
    if (!hasErrors) return dcl::zstack(dcl::Alignment::center, std::move(picture));
    // The padding comes after the frame, so the badge becomes a 35 by 41 box with the visible part
    // in its lower trailing corner. Centred on the 32 by 32 picture, that box puts the badge 1.5
    // points past the picture's trailing edge and 4.5 points below its bottom.
    auto badge = dcl::image(nolvarenImage("draft-error-badge"))
                     .resizable()
                     .aspectRatio(std::nullopt, dcl::ContentMode::fit)
                     .frame({.width = 15, .height = 15})
                     .padding(ui::Edges::leading, 20)
                     .padding(ui::Edges::top, 26);
    return dcl::zstack(dcl::Alignment::center, std::move(picture), std::move(badge));
}

dcl::Element QuorvaneDraftRow::contentLine(bool hasErrors) const {
    auto label = record_.getValueForFieldAPI("labelPlural");
    // plural points into the value that label holds, so label must stay alive until the text is
    // built. Without a plural label the second line is still there, but empty.
    const auto* plural = label ? label->stringValue() : nullptr;
    auto titles = dcl::vstack({dcl::Alignment::leading, 4},
                              dcl::text(getDraftTitle())
                                  .font(ui::Font::system(14, ui::FontWeight::bold))
                                  .foregroundColor(ColorPalette::gray13())
                                  .accessibilityIdentifier("draft_title"),
                              dcl::text(plural ? *plural : "")
                                  .font(ui::Font::system(14, ui::FontWeight::regular))
                                  .foregroundColor(ColorPalette::gray11())
                                  .accessibilityIdentifier("draft_objectName"));
    return dcl::hstack({dcl::Alignment::center, 16}, icon(hasErrors), std::move(titles), dcl::spacer())
        .padding(ui::Edges::horizontal, 16)
        .accessibilityElement(dcl::ChildBehavior::combine)
        .accessibilityIdentifier("draft_row");
}

// The messages are server texts: shown verbatim, never looked up or used as a format.
dcl::Element QuorvaneDraftRow::errorBlock(const std::vector<std::string>& errors,
                                          const std::function<void()>& askToDiscard) const {
    std::vector<dcl::Element> lines;
    for (const auto& message : errors) {
        // The bullet is its own entry in the vertical stack, above its message, and the offset
        // moves only its drawing. Horizontally it starts at 16 - 20 = -4, while the text starts at
        // 12. Vertically it is drawn from 15 to 20, and the text begins at 5 + 2 = 7, so the
        // bullet lands beside the first line.
        auto bullet = dcl::circle().fill(errorColor()).frame({.width = 5, .height = 5}).offset(-20, 15)
                          .padding(ui::Edges::leading, 16);
        lines.push_back(std::move(bullet));
        lines.push_back(dcl::text(message)
                            .foregroundColor(errorColor())
                            .multilineTextAlignment(dcl::TextAlignment::leading)
                            .font(ui::Font::system(14, ui::FontWeight::regular))
                            .accessibilityIdentifier("draft_error_message")
                            .padding(ui::Edges::leading, 12));
    }
    // The leading spacer pushes the buttons to the trailing side.
    std::vector<dcl::Element> actions{dcl::spacer()};
    actions.push_back(dcl::button(askToDiscard,
                                  dcl::text(undoTitle())
                                      .font(ui::Font::system(16, ui::FontWeight::semibold))
                                      .foregroundColor(errorColor())
                                      .accessibilityIdentifier("draft_undo_button")
                                      .padding(ui::Edges::horizontal, 15)
                                      .padding(ui::Edges::vertical, 11)
                                      .overlay(dcl::roundedRectangle(8, dcl::CornerStyle::continuous)
                                                   .stroke({.color = errorColor(), .lineWidth = 1})))
                          .buttonStyle(dcl::BuiltinButtonStyle::borderless)
                          .frame({.height = 44}));
    // Both conditions must hold: a failed creation offers Undo alone even if its errors are marked
    // resolvable.
    if (isUpdateType() && errorsAreResolvable()) {
        actions.push_back(dcl::button(onEditTap_,
                                      dcl::text(localized("LABEL_EDIT", "Edit"))
                                          .foregroundColor(ui::Color::white())
                                          .font(ui::Font::system(16, ui::FontWeight::semibold))
                                          .accessibilityIdentifier("draft_edit_button")
                                          .padding(ui::Edges::horizontal, 16)
                                          .padding(ui::Edges::vertical, 12)
                                          .background(dcl::roundedRectangle(8, dcl::CornerStyle::continuous)
                                                          .fill(ravensel::colorFromHex("#0176D3"))))
                              .buttonStyle(dcl::BuiltinButtonStyle::borderless)
                              .frame({.width = 44}));
    }
    lines.push_back(dcl::stack(dcl::ElementKind::hstack, {dcl::Alignment::center, std::nullopt}, std::move(actions))
                        .padding(ui::Edges::vertical, 20));
    return dcl::stack(dcl::ElementKind::vstack, {dcl::Alignment::leading, 2}, std::move(lines));
}

dcl::Element QuorvaneDraftRow::body(dcl::BuildContext& ctx) const {
    // The state belongs to the build context, not to this immutable value, so handlers capture the
    // reference by copy and can change it after body has returned.
    auto showAlert = ctx.state<bool>("showAlert", false);
    const auto errors = draftErrors();
    const bool hasErrors = !errors.empty();
    std::vector<dcl::Element> parts;
    if (hasErrors) {
        parts.push_back(contentLine(true).padding(ui::Edges::top, 12));
        parts.push_back(errorBlock(errors, [showAlert] { showAlert.set(true); })
                            .padding(ui::Edges::leading, 26)
                            .padding(ui::Edges::trailing, 16));
    } else {
        parts.push_back(contentLine(false).padding(ui::Edges::top, 8).padding(ui::Edges::bottom, 11.25));
    }
    if (!isLastRow_) parts.push_back(separator(hasErrors ? 16 : 48));
    auto row = dcl::stack(dcl::ElementKind::vstack, {dcl::Alignment::leading, 0}, std::move(parts))
                   .background(ui::Color::white(), ui::Edges::all);
    // Top and bottom corners are rounded in two separate steps, so a row that is both first and
    // last gets all four. A row in the middle passes an empty set each time and stays square.
    row = ravensel::cornerRadius(std::move(row), 8, isFirstRow_ ? ui::RectCorners::topLeft | ui::RectCorners::topRight
                                                                : ui::RectCorners{});
    row = ravensel::cornerRadius(std::move(row), 8,
                                 isLastRow_ ? ui::RectCorners::bottomLeft | ui::RectCorners::bottomRight : ui::RectCorners{});
    row.frame({.minHeight = 58});
    // Rows with errors already show an Undo button, so only the others get the swipe action.
    if (!hasErrors) {
        auto toggle = [showAlert] {
            // The change is queued on the main queue, so it happens after the swipe handler has
            // returned, and the flag is read at that later moment.
            platform::dispatch::DispatchQueue::main()->async([showAlert] { showAlert.set(!showAlert.get()); });
        };
        row.swipeActions(dcl::HorizontalEdge::trailing, false, {dcl::button(undoTitle(), toggle).tint(errorColor())});
    }
    // The alert's closures capture this copy and not the component, so they do not depend on the
    // row object still existing when a button is tapped. An empty callback is allowed: confirming
    // then does nothing.
    const auto onDelete = onDeleteTap_;
    return std::move(row).alert(
        localized("draft_discard_dialog_title", "Undo changes?"), showAlert.binding(),
        [onDelete] {
            return std::vector<dcl::Element>{
                dcl::button(localized("draft_discard_dialog_cancel", "Cancel"), [] {}, dcl::ButtonRole::cancel),
                dcl::button(undoTitle(), [onDelete] { if (onDelete) onDelete(); }, dcl::ButtonRole::destructive)};
        },
        [] {
            return dcl::text(localized("draft_discard_dialog_text",
                                       "Undoing permanently discards the changes made while offline."));
        });
}

}  // namespace nolvaren
