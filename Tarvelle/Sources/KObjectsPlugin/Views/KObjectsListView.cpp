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

std::string withoutBlanks(std::string text) {
    std::erase(text, ' ');
    return text;
}

d::Element kobjectsSkeleton() { return d::component<ravensel::QuorvaneListStencil>(10).padding(16); }

// What every row's destination is made from, shared by the rows of one build.
struct RowDestination {
    kestrimo::UVMView model;
    std::shared_ptr<tessaline::PlatformAPI> platformAPI;
    RecordBrowsingProviders providers;
    ui::Color background;
};

}  // namespace

std::vector<KObject> KObjectsListView::filteredKobjects(const std::vector<KObject>& kobjects,
                                                        const std::string& searchText) {
    if (searchText.empty()) return kobjects;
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
    if (!components || components->components.empty()) return std::nullopt;
    return components->components.front();
}

ui::Color KObjectsListView::getBackgroundColor(const kestrimo::UVMView& model) {
    const auto property = model.properties.find("backgroundColor");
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
    if (withoutBlanks(record.label) != record.name) {
        columns.emplace_back("Subtitle", record.name);
        fieldmap.emplace("subField1", "Subtitle");
    }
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
    const auto kobjects = viewModel->kobjects.get();
    const auto rowView = getRowView(model);
    const auto fetch = [viewModel] { viewModel->fetchKObjects(); };

    d::Element content;
    if (!rowView || !viewModel->isDataReady.get()) {
        content = kobjectsSkeleton();
    } else if (searchText.get().empty() && kobjects.empty()) {
        content = d::component<ErrorView>("empty-kobjects-text-title", "empty-kobjects-text-body", std::nullopt, fetch);
    } else {
        // Without a search every type shows: no copy of the list.
        std::vector<KObject> matches;
        const bool searching = !searchText.get().empty();
        if (searching) matches = filteredKobjects(kobjects, searchText.get());
        const std::vector<KObject>& shown = searching ? matches : kobjects;
        std::vector<d::Element> rows;
        rows.reserve(std::max<std::size_t>(shown.size(), 1));
        if (shown.empty()) {
            rows.push_back(
                d::component<ErrorView>("empty-kobjects-text-title", "empty-kobjects-search-text-body", std::nullopt,
                                        nullptr));
        }
        const auto destination =
            std::make_shared<const RowDestination>(RowDestination{model, platformAPI, providers, getBackgroundColor(model)});
        for (const auto& kobject : shown) {
            auto link = d::navigationLink(
                d::component<ravensel::UVMMap>(*rowView, getComponentContext(kobject)), [destination, kobject] {
                    return d::component<MRUListView>(destination->model, destination->platformAPI, kobject.name,
                                                     kobject.label, kobject.labelPlural, destination->background,
                                                     destination->providers)
                        .navigationTitle(kobject.labelPlural);
                });
            auto divider = kobject == shown.back()
                               ? d::Element()
                               : d::rectangle().fill(ColorPalette::gray5()).frame({.height = 0.5, .maxWidth = d::FrameSpec::infinity});
            rows.push_back(d::lazyVStack(d::StackSpec{d::Alignment::leading, 0}, std::move(link), std::move(divider))
                               .id(d::AnyValue(kobject.name)));
        }
        content = d::scrollView(d::ScrollSpec{},
                                d::stack(d::ElementKind::vstack, d::StackSpec{d::Alignment::leading, 0}, std::move(rows))
                                    .frame({.minHeight = 58})
                                    .padding(ui::Edges::leading, 16))
                      .refreshable(fetch)
                      .searchable(searchText.binding(), d::SearchPlacement::navigationBarDrawerAlways,
                                  localized("kobject-search-hint"));
    }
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
