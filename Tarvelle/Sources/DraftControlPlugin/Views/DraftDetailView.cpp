/*
 * Lays out one draft beside the record it targets and offers copying and deleting from a toolbar
 * menu. The draft is a fixed copy, while the record text comes from the observed model, so the
 * screen is rebuilt when a fetch started on appearing publishes its result. Two flags in the build
 * context drive the copy overlay and the delete dialog. The menu and dialog closures capture the
 * draft, the model and the flags by value, because they run after body has returned.
 */
#include "Tarvelle/Sources/DraftControlPlugin/Views/DraftDetailView.h"

#include "Outside/Marrowind/UtilityIcon.h"
#include "Platform/Declarative/BuildContext.h"
#include "Platform/Declarative/Builders.h"
#include "Platform/Declarative/Controls.h"
#include "Platform/Declarative/Navigation.h"
#include "Platform/Dispatch/DispatchQueue.h"
#include "Platform/UI/Application.h"
#include "Ravensel/Extensions/Palette.h"
#include "Ravensel/Utilities/DesignSystemImages.h"
#include "Ravensel/Utilities/QuorvaneListStencil.h"
#include "Tarvelle/Sources/AppLogger.h"
#include "Tarvelle/Sources/DraftControlPlugin/Model/DraftModel.h"
#include "Tarvelle/Sources/DraftControlPlugin/Model/DraftQueueItemJson.h"
#include "Tarvelle/Sources/Extensions/StringLocalization.h"

#include <chrono>

namespace tarvelle {

namespace d = platform::declarative;
namespace ui = platform::ui;
using ravensel::ColorPalette;

namespace {

ui::Font subheadline() { return ui::Font::style(ui::TextStyle::subheadline); }

// The key is localized here, so callers pass keys and not finished text. Without a color the label
// keeps the default text color.
d::Element detailLabel(const std::string& key, std::optional<ui::Color> color = std::nullopt) {
    auto label = d::text(localized(key)).font(subheadline().withWeight(ui::FontWeight::medium));
    if (color) label.foregroundColor(*color);
    return label;
}

// Labels and values are two separate columns that correspond by order alone, so a new entry must
// be added at the same position in both.
d::Element headerView(const dastrel::DraftQueueItem& draft) {
    const auto red = ui::Color::system(ui::SystemColor::red);
    std::vector<d::Element> labels{detailLabel("draft-item-target-id"), detailLabel("draft-item-op-type-label"),
                                   detailLabel("draft-item-target-type-label")};
    // The operation's raw value completes the localization key, so a new operation type needs a
    // matching "draft-status-" entry. A missing target id or type is replaced by a localized text,
    // which keeps the columns equally long.
    std::vector<d::Element> values{
        d::text(draft.targetId.value_or(localized("draft-item-no-target-id"))).font(subheadline()),
        d::text(localized("draft-status-" + dastrel::toRawValue(draft.operationType))).font(subheadline()),
        d::text(draft.targetApiName().value_or(localized("draft-item-no-type"))).font(subheadline())};
    // The error comes last in both columns, so an error without a body, which adds a label but no
    // value, shifts none of the entries above it.
    if (draft.error) {
        labels.push_back(detailLabel("draft-item-error-label", red));
        if (draft.error->bodyString) values.push_back(d::text(*draft.error->bodyString).font(subheadline()).foregroundColor(red));
    }
    return d::hstack(d::StackSpec{d::Alignment::top},
                     d::stack(d::ElementKind::vstack, d::StackSpec{d::Alignment::leading}, std::move(labels)),
                     d::stack(d::ElementKind::vstack, d::StackSpec{d::Alignment::leading}, std::move(values)));
}

// The divider is part of the section, so each section brings its own line above its title and
// callers add none between them.
d::Element section(const std::string& titleKey, d::Element content) {
    return d::vstack(d::StackSpec{d::Alignment::leading}, d::divider(),
                     d::text(localized(titleKey)).font(ui::Font::style(ui::TextStyle::headline)), std::move(content))
        .padding();
}

// A menu entry: the localized text, a flexible space and the utility icon (left out when there is none).
d::Element menuEntry(const std::string& key, int iconNumber, std::function<void()> action,
                     const std::string& identifier) {
    // The palette tint is rebuilt as the icon library's color type for the lookup that tells
    // whether the icon exists. The image itself is made from the original tint; both calls must
    // use the same number and size (24), or the check would be about another icon.
    const auto& tint = ColorPalette::paletteNeutral50();
    const outside::marrowind::Color color{tint.red(), tint.green(), tint.blue(), tint.alpha()};
    auto icon = outside::marrowind::qvdsIconUtility(iconNumber, color, 24)
                    ? d::image(ravensel::utilityIconImage(iconNumber, tint, 24))
                    : d::empty();
    return d::button(std::move(action), d::hstack(d::StackSpec{}, d::text(localized(key)), d::spacer(), std::move(icon)))
        .accessibilityIdentifier(identifier);
}

}  // namespace

// Static and fed by arguments, so the copy action can call it without holding the screen. The four
// spaces go before the first line of each content; further lines of the JSON keep the two-space
// steps that asJson gives them. Absent record details are replaced by a localized text, so the
// second section is never left without content.
std::string DraftDetailView::copiedText(const dastrel::DraftQueueItem& draft,
                                        const std::optional<std::string>& recordDetails) {
    return "    " + localized("draft-details-section-raw") + "\n    " + asJson(draft) + "\n\n    " +
           localized("draft-details-section-record-data") + "\n    " +
           recordDetails.value_or(localized("empty-json-results"));
}

d::Element DraftDetailView::body(d::BuildContext& ctx) const {
    // Observed so that the record block shows the details once they arrive.
    ctx.observe(draftModel);
    // Both flags start false and survive rebuilds in the context; the state handles are captured
    // by value in the closures below.
    const auto copied = ctx.state("showingCopyConfirmation", false);
    const auto deleting = ctx.state("showingDeleteConfirmation", false);
    const auto details = draftModel->recordDetails.get();

    // While the model has no record text, a placeholder list of 5 stands in the section. The
    // accessibility identifier is set on the real text alone, so finding it means that details are
    // shown.
    auto record = details ? d::text(*details).font(subheadline()).accessibilityIdentifier("draft-record-data")
                          : d::component<ravensel::QuorvaneListStencil>(5).padding(16);
    auto column = d::vstack(d::StackSpec{d::Alignment::leading},
                            d::hstack(d::StackSpec{d::Alignment::top}, headerView(draft), d::spacer()).padding(),
                            section("draft-details-section-raw", d::text(asJson(draft)).font(subheadline())),
                            section("draft-details-section-record-data", std::move(record)));
    // When nothing was copied the overlay is an empty element, so the stack at the end can take it
    // without a condition.
    auto overlay = copied.get() ? d::zstack(d::Alignment::center,
                                            d::roundedRectangle(16, d::CornerStyle::continuous)
                                                .fill(ColorPalette::paletteNeutral80())
                                                .frame({.width = 200, .height = 200}),
                                            d::text(localized("draft-copied-confirmation"))
                                                .font(ui::Font::style(ui::TextStyle::largeTitle)))
                                      .accessibilityIdentifier("draft-copied-confirmation")
                                : d::Element();

    // The record text is read from the model at the moment of the press, not taken from the value
    // this build displayed, so the copy has the latest published details.
    const auto copy = [draft = draft, draftModel = draftModel, copied] {
        ui::Application::shared().pasteboard().setString(copiedText(draft, draftModel->recordDetails.get()));
        copied.set(true);
        // The delay is the class constant, 2000 ms, and the block needs nothing but the flag's
        // handle to hide the overlay.
        platform::dispatch::DispatchQueue::main()->asyncAfter(
            std::chrono::milliseconds(kCopyConfirmationMilliseconds), [copied] { copied.set(false); });
    };
    // The delete entry merely raises the flag that opens the dialog; the removal itself is started
    // from the dialog's destructive button.
    auto menu = d::menu(d::text(localized("draft-details-edit")),
                        {menuEntry("draft-details-copy", 41, copy, "draft-details-copy"),
                         menuEntry("button-delete-draft", 49, [deleting] { deleting.set(true); }, "button-delete-draft")});
    // Runs after the user confirms. The screen closes from the manager's answer and not from the
    // press, so a draft that could not be removed stays in view. Without a manager the callback
    // never comes, and the screen stays open as well.
    const auto remove = [draft = draft, draftModel = draftModel, dismiss = ctx.environment().dismiss] {
        draftModel->removeDraft(draft, [dismiss](platform::foundation::Result<dastrel::DraftManagerState> result) {
            // A failure is logged and ends here, before the dismissal is scheduled.
            if (result.isFailure()) {
                AppLogger::log("Could not remove draft item: " + result.error()->description(), LogType::error, kLogType);
                return;
            }
            // The manager may answer on any thread, while closing the screen is user interface
            // work, hence the hop to the main queue.
            platform::dispatch::DispatchQueue::main()->async(dismiss);
        });
    };
    // The fetch hangs on the appearance and not on body: body runs again whenever the model
    // publishes, so a fetch started there would cause a rebuild with its result and then fetch
    // again.
    return d::zstack(d::Alignment::center, d::scrollView(d::ScrollSpec{}, std::move(column)), std::move(overlay))
        .frame({.maxWidth = d::FrameSpec::infinity, .maxHeight = d::FrameSpec::infinity})
        .navigationTitle(localized("draft-detail-navigation-title"))
        .toolbar({d::ToolbarItem{d::ToolbarItem::Placement::primaryAction, std::move(menu)}})
        .confirmationDialog(localized("delete-draft-confirmation-title"), deleting.binding(), d::TitleVisibility::visible,
                            [remove] {
                                return std::vector<d::Element>{
                                    d::button(localized("button-delete-draft"), remove, d::ButtonRole::destructive),
                                    d::button(localized("button-cancel"), [] {}, d::ButtonRole::cancel)};
                            })
        .onAppear([draft = draft, draftModel = draftModel] { draftModel->fetchDraftDetails(draft); });
}

}  // namespace tarvelle
