/*
 * Shows the object types as a searchable list whose rows come from a template in the node. The
 * body reads the view model's types, narrows them by the search text, and packs the result with
 * the template and background colour into one shared, read-only source. The lazy stack then asks
 * for rows by index, and kobjectRow answers from that source, with getComponentContext supplying
 * the values for the template. A row leads to MRUListView with the same model, platform API and
 * providers. Appearing, retrying and refreshing share one fetch closure.
 */
#include "Tarvelle/Sources/KObjectsPlugin/Views/KObjectsListView.h"

#include "Platform/Declarative/BuildContext.h"
#include "Platform/Declarative/Builders.h"
#include "Platform/Declarative/Lists.h"
#include "Platform/Declarative/Navigation.h"
#include "Ravensel/Extensions/ColorHex.h"
#include "Ravensel/Extensions/Palette.h"
#include "Ravensel/Mapper/UVMMap.h"
#include "Ravensel/Utilities/QuorvaneListStencil.h"
#include "Tarvelle/Sources/Extensions/StringLocalization.h"
#include "Tarvelle/Sources/Extensions/TextSearch.h"
#include "Tarvelle/Sources/KObjectsPlugin/ViewModels/KObjectViewModel.h"
#include "Tarvelle/Sources/KObjectsPlugin/Views/MRUListView.h"
#include "Tarvelle/Sources/Views/ErrorView.h"

#include <algorithm>

namespace tarvelle {

namespace d = platform::declarative;
namespace ui = platform::ui;
using ravensel::ColorPalette;

namespace {

// Drops the space character alone; tabs and other white space stay. The text is taken by value, so
// the caller's string is untouched.
std::string withoutBlanks(std::string text) {
    std::erase(text, ' ');
    return text;
}

d::Element kobjectsSkeleton() { return d::component<ravensel::QuorvaneListStencil>(10).padding(16); }

// A row with its divider is about this tall: the stack's window is counted in rows of this height.
constexpr double kRowHeight = 58;

// What the rows of one build are made from: the list builds those of its window, possibly after its body
// has returned.
struct RowSource {
    // A copy of the view, not a reference: a row or link built after body has returned still
    // reaches the model, platform API and providers through it.
    KObjectsListView list;
    // The types left after the search; kobjectRow's index counts in this list, not in the view
    // model's.
    std::vector<KObject> kobjects;
    kestrimo::UVMView rowView;
    ui::Color background;
};

// Row `index`: the row template rendered for its type, leading to the type's recently viewed records, and a
// divider below all but the last. The link is identified by the type, so its state follows the type.
d::Element kobjectRow(const std::shared_ptr<const RowSource>& source, std::size_t index) {
    const KObject& kobject = source->kobjects[index];
    // The link's closure holds the shared source and its own copy of the type, so opening it later
    // needs nothing from this call's frame.
    auto link = d::navigationLink(
        d::component<ravensel::UVMMap>(source->rowView, source->list.getComponentContext(kobject)), [source, kobject] {
            return d::component<MRUListView>(source->list.model, source->list.platformAPI, kobject.name, kobject.label,
                                             kobject.labelPlural, source->background, source->list.providers)
                .navigationTitle(kobject.labelPlural);
        });
    // With three types, index 2 gives 2 + 1 == 3 and no divider, while 0 and 1 get one. Adding to
    // the index avoids subtracting from an unsigned size.
    auto divider =
        index + 1 == source->kobjects.size()
            ? d::Element()
            : d::rectangle().fill(ColorPalette::gray5()).frame({.height = 0.5, .maxWidth = d::FrameSpec::infinity});
    return d::lazyVStack(d::StackSpec{d::Alignment::leading, 0}, std::move(link).id(d::AnyValue(kobject.name)),
                         std::move(divider));
}

}  // namespace

std::vector<KObject> KObjectsListView::filteredKobjects(const std::vector<KObject>& kobjects,
                                                        const std::string& searchText) {
    if (searchText.empty()) return kobjects;
    // The name is compared with the blanks taken out of the search: "work or" becomes "workor" and
    // finds the name WorkOrder. The label is compared with the text as typed, so "work or" also
    // finds the label "Work Order". One match is enough.
    const auto nameTerm = withoutBlanks(searchText);
    std::vector<KObject> kept;
    std::copy_if(kobjects.begin(), kobjects.end(), std::back_inserter(kept), [&](const KObject& kobject) {
        return localizedCaseInsensitiveContains(kobject.name, nameTerm) ||
               localizedCaseInsensitiveContains(kobject.label, searchText);
    });
    return kept;
}

std::optional<kestrimo::UVMView> KObjectsListView::getRowView(const kestrimo::UVMView& model) {
    const auto& components = model.regions.components;
    // The absent list is tested first, as it cannot be asked for its children. An empty result
    // keeps body on the skeleton.
    if (!components || components->components.empty()) return std::nullopt;
    return components->components.front();
}

ui::Color KObjectsListView::getBackgroundColor(const kestrimo::UVMView& model) {
    const auto property = model.properties.find("backgroundColor");
    // The default covers a property that is missing or not a text; a text goes to colorFromHex
    // unchecked.
    if (property != model.properties.end() && property->second.stringValue()) {
        return ravensel::colorFromHex(*property->second.stringValue());
    }
    return ravensel::colorFromHex(kDefaultBackgroundColor);
}

ravensel::ComponentContext KObjectsListView::getComponentContext(const KObject& record) const {
    std::vector<ravensel::ListDisplayColumns> columns;
    columns.reserve(2);
    columns.emplace_back("Name", record.labelPlural);
    std::map<std::string, std::string> fieldmap{{"mainField", "Name"}};
    // The label "Work Order" without blanks equals the name WorkOrder, so the row has one line. A
    // name such as Work_Order differs and becomes the second line. The comparison minds case.
    if (withoutBlanks(record.label) != record.name) {
        columns.emplace_back("Subtitle", record.name);
        fieldmap.emplace("subField1", "Subtitle");
    }
    // The Subtitle value is handed over in both cases; without the subField1 entry in the
    // fieldmap, a lookup like RVLRowView::getValueForField finds no second line.
    ravensel::RecordRepresentation representation(record.name, record.name, std::nullopt, std::nullopt,
                                                  std::move(columns),
                                                  {{"Name", record.labelPlural}, {"Subtitle", record.name}},
                                                  std::move(fieldmap));
    return ravensel::ComponentContext(std::move(representation), nullptr, platformAPI);
}

d::Element KObjectsListView::body(d::BuildContext& ctx) const {
    const auto viewModel = ctx.stateObject<KObjectViewModel>(
        "viewModel", [this] { return std::make_shared<KObjectViewModel>(providers.rest, providers.store); });
    ctx.observe(viewModel);
    const auto searchText = ctx.state("searchText", std::string());
    // Held as a local copy, so that it can be moved into the rows below without emptying the view
    // model's list.
    auto kobjects = viewModel->kobjects.get();
    const auto rowView = getRowView(model);
    const auto fetch = [viewModel] { viewModel->fetchKObjects(); };

    d::Element content;
    // A missing template counts as still loading even when the types are ready. Past this test
    // rowView holds a value, which the row source dereferences.
    if (!rowView || !viewModel->isDataReady.get()) {
        content = kobjectsSkeleton();
    } else if (searchText.get().empty() && kobjects.empty()) {
        // Reached without a search text only. With one, an empty list falls to the next branch,
        // which keeps the search field on screen so that the text can be changed.
        content = d::component<ErrorView>("empty-kobjects-text-title", "empty-kobjects-text-body", std::nullopt, fetch);
    } else {
        // Without a search every type shows: the list's copy moves into the rows' source.
        auto shown = searchText.get().empty() ? std::move(kobjects) : filteredKobjects(kobjects, searchText.get());
        d::Element rows;
        if (shown.empty()) {
            rows = d::component<ErrorView>("empty-kobjects-text-title", "empty-kobjects-search-text-body", std::nullopt,
                                           nullptr);
        } else {
            // Read before `shown` is moved into the source, after which its size can no longer be
            // relied on.
            const std::size_t count = shown.size();
            auto source = std::make_shared<const RowSource>(
                RowSource{*this, std::move(shown), *rowView, getBackgroundColor(model)});
            rows = d::lazyForEachIndex(count, [source](std::size_t index) { return kobjectRow(source, index); });
        }
        // Lazy: the stack builds the rows of its window only.
        content = d::scrollView(d::ScrollSpec{}, d::lazyVStack(d::StackSpec{d::Alignment::leading, 0}, std::move(rows))
                                                     .defaultMinListRowHeight(kRowHeight)
                                                     .frame({.minHeight = 58})
                                                     .padding(ui::Edges::leading, 16))
                      .refreshable(fetch)
                      .searchable(searchText.binding(), d::SearchPlacement::navigationBarDrawerAlways,
                                  localized("kobject-search-hint"));
    }
    // The fetch on appearing hangs on this outer stack, so it starts whichever content was chosen,
    // the skeleton included.
    auto screen = d::vstack(d::StackSpec{d::Alignment::center}, std::move(content))
                      .frame({.maxWidth = d::FrameSpec::infinity, .alignment = d::Alignment::leading})
                      .background(ui::Color::white())
                      .clipShape(d::roundedRectangle(8, d::CornerStyle::continuous))
                      .navigationTitle(localized("tab-name-kobjects"), d::TitleDisplayMode::inlineMode)
                      .accessibilityIdentifier("listview_kobjects")
                      .onAppear(fetch);
    return d::navigationStack(std::move(screen));
}

}  // namespace tarvelle
