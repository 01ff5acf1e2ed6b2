/*
 * Loads and shows the recently viewed records of one object type. The body picks its content from
 * the view model's ready flag and records, and wraps it in a card inside a scroll view. A separate
 * `dismissedFailure` state decides with the model's error message whether the alert is up, so
 * closing the alert leaves the model's error in place. Appearing, retrying and refreshing run the
 * same closure, which clears that state before it loads `apiName`. A row leads to
 * QuickActionListView for its record.
 */
#include "Tarvelle/Sources/KObjectsPlugin/Views/MRUListView.h"

#include "Platform/Declarative/BuildContext.h"
#include "Platform/Declarative/Builders.h"
#include "Platform/Declarative/Lists.h"
#include "Platform/Declarative/Navigation.h"
#include "Ravensel/Extensions/Palette.h"
#include "Ravensel/Utilities/QuorvaneListStencil.h"
#include "Tarvelle/Sources/Extensions/StringLocalization.h"
#include "Tarvelle/Sources/KObjectsPlugin/ViewModels/MRUListModel.h"
#include "Tarvelle/Sources/KObjectsPlugin/Views/QuickActionListView.h"
#include "Tarvelle/Sources/KObjectsPlugin/Views/RecordView.h"
#include "Tarvelle/Sources/Views/ErrorView.h"

namespace tarvelle {

namespace d = platform::declarative;
namespace ui = platform::ui;

d::Element MRUListView::body(d::BuildContext& ctx) const {
    const auto viewModel = ctx.stateObject<MRUListModel>(
        "viewModel", [this] { return std::make_shared<MRUListModel>(providers.rest, providers.store); });
    ctx.observe(viewModel);
    // The failure whose alert the user dismissed; a new load shows the next failure again.
    const auto dismissedFailure = ctx.state("dismissedFailure", false);
    // Captures the shared model, the state handle and a copy of the name rather than the view, as
    // the closure is kept by the elements and runs after body has returned.
    const auto fetch = [viewModel, dismissedFailure, apiName = apiName] {
        dismissedFailure.set(false);
        viewModel->fetch(apiName);
    };
    const auto records = viewModel->records.get();
    const bool ready = viewModel->isDataReady.get();
    // An error message counts as a failure only while no data is ready; once records are ready,
    // they stay on screen without an alert.
    const bool failed = !ready && viewModel->errorMessage.get().has_value();

    d::Element content;
    if (ready && records.empty()) {
        content = d::component<ErrorView>("empty-mru-text-title", localizedWithFormat("empty-mru-text-body", {label, label}),
                                          std::nullopt, fetch);
    } else if (ready) {
        std::vector<d::Element> rows;
        for (const auto& record : records) {
            // A record with a name shows it over the id. Without one the id becomes the main line
            // and the second is left out, so the id does not appear twice.
            auto row = d::component<RecordView>(record.id, record.name.value_or(record.id),
                                                record.name ? std::optional(record.id) : std::nullopt, record.id);
            // The destination is built from copies: `record` refers into a list local to this
            // build and must not be captured by reference.
            auto link = d::navigationLink(std::move(row), [model = model, platformAPI = platformAPI, record,
                                                           label = label, labelPlural = labelPlural, apiName = apiName,
                                                           background = backgroundColor, providers = providers] {
                return d::component<QuickActionListView>(model, platformAPI, record, label, labelPlural, apiName,
                                                         background, providers)
                    .navigationTitle(record.name.value_or(record.type));
            });
            auto separator = record == records.back()
                                 ? d::Element()
                                 : d::rectangle().fill(ravensel::ColorPalette::gray5()).frame({.height = 0.5});
            rows.push_back(d::lazyVStack(d::StackSpec{d::Alignment::leading, 0}, std::move(link), std::move(separator))
                               .frame({.minHeight = 58})
                               .padding(ui::Edges::leading, 16)
                               .id(d::AnyValue(record.id)));
        }
        content = d::group(std::move(rows));
    } else {
        // Covers both a load under way and a first load that failed; in the second case the alert
        // lies over the skeleton.
        content = d::component<ravensel::QuorvaneListStencil>(10).padding(16);
    }

    auto card = d::vstack(d::StackSpec{d::Alignment::leading, 0}, std::move(content))
                    .frame({.maxWidth = d::FrameSpec::infinity})
                    .background(ui::Color::white())
                    .clipShape(d::roundedRectangle(8, d::CornerStyle::continuous))
                    .padding(ui::Edges::horizontal, 16)
                    .accessibilityIdentifier("listview_records");
    auto screen = d::scrollView(d::ScrollSpec{}, std::move(card));
    if (ready && !records.empty()) screen.refreshable(fetch);
    // Copied out for the alert's closure; the empty fallback stands in while there is no error.
    const auto message = viewModel->errorMessage.get().value_or("");
    return std::move(screen)
        .background(backgroundColor, ui::Edges::all)
        .navigationTitle(labelPlural, d::TitleDisplayMode::inlineMode)
        .alert(
            localized("error"),
            d::Binding<bool>([failed, dismissedFailure] { return failed && !dismissedFailure.get(); },
                             [dismissedFailure](bool shown) {
                                 // Closing the alert writes false, which is recorded as a
                                 // dismissal. Writing true changes nothing, because whether the
                                 // alert shows is worked out from `failed` and the dismissal.
                                 if (!shown) dismissedFailure.set(true);
                             }),
            [] { return std::vector<d::Element>{d::button(localized("ok"), [] {})}; },
            [message] { return d::text(message); })
        .onAppear(fetch);
}

}  // namespace tarvelle
