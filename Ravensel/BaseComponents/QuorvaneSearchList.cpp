/*
 * Turns the view model's search state into a list and keeps the results in step with the search
 * text. body() picks the rows through bodyForState() and wires two paths to updateResults(): the
 * search field's binding and the list's change handler. Both paths share the string askedFor, so a
 * change the first has dealt with is skipped by the second. Result rows and placeholder rows go
 * through the same RecordList() and RecordRow(), which give both the same corners, separators and
 * spacing.
 */
#include "Ravensel/BaseComponents/QuorvaneSearchList.h"

#include "Platform/Declarative/BuildContext.h"
#include "Platform/Declarative/Builders.h"
#include "Platform/Declarative/Lists.h"
#include "Platform/Foundation/FormatFiller.h"
#include "Ravensel/BaseComponents/QuorvaneText.h"
#include "Ravensel/Extensions/Palette.h"
#include "Ravensel/Extensions/RoundedCorner.h"
#include "Ravensel/Extensions/StringLocalization.h"
#include "Ravensel/Utilities/RavenselBundle.h"
#include "Ravensel/Utilities/StencilUtilities.h"

#include <algorithm>

namespace ravensel {

namespace d = platform::declarative;
namespace ui = platform::ui;

namespace {

std::string frameworkText(std::string_view token) { return localized(token, ravenselBundleId()); }

// Alpha 0 gives the row a background element that paints nothing. Result rows and empty states
// both use it.
d::Element transparentRowBackground() { return d::rectangle().fill(ui::Color(0, 0, 0, 0)); }

// A picture of the framework's bundle in its own colours, scaled to fit; empty when the bundle lacks it.
d::Element picture(std::string_view name) {
    auto image = ui::Image::named(name, ravenselBundle()).value_or(ui::Image());
    return d::image(image.withRenderingMode(ui::RenderingMode::original)).aspectRatio(std::nullopt, d::ContentMode::fit);
}

// The empty-state stack's list-row treatment.
d::Element emptyStateRow(d::Element stack) {
    return std::move(stack)
        .listRowSeparator(d::Visibility::hidden)
        .listRowBackground(transparentRowBackground())
        .padding(ui::Edges::leading, 16);
}

}  // namespace

// Members are initialised in their order of declaration, so recentResultsTitle must stay declared
// before title, which falls back on it. Within the initialisers, size and title name the
// parameters, not the members. An empty title passed in is kept as it is and does not fall back,
// which is how a caller asks for no header.
QuorvaneSearchList::QuorvaneSearchList(std::shared_ptr<SearchListViewModelRepresentation> viewModel,
                                       std::optional<std::int64_t> size, std::optional<std::string> title,
                                       bool displayIcon, RowBuilder recordRowViewBuilder)
    : recentResultsTitle(frameworkText("$rvl_recent_search_results")),
      noRecentResultsTitle(frameworkText("$rvl_search_no_recently_searched_records")),
      noRecentResultsMessage(frameworkText("$rvl_search_no_recently_searched_records_message")),
      viewModel(std::move(viewModel)),
      size(std::max<std::int64_t>(size.value_or(Constants::defaultListSize), 0)),
      title(title.value_or(recentResultsTitle)),
      displayIcon(displayIcon),
      recordRowViewBuilder(std::move(recordRowViewBuilder)) {}

// The closures hold the view model and askedFor by shared pointer instead of capturing this, so
// they stay valid after this component value is gone.
d::Binding<std::string> QuorvaneSearchList::searchText(const std::shared_ptr<std::string>& askedFor) const {
    return d::Binding<std::string>([vm = viewModel] { return vm->searchTerm(); },
                                   [vm = viewModel, askedFor](std::string text) {
                                       // Has to be worked out before the store below, because it
                                       // needs the old term.
                                       const bool changed = text != vm->searchTerm();
                                       vm->setSearchTerm(text);
                                       // Writing the same text again still stores it but starts no
                                       // new search.
                                       if (!changed) return;
                                       *askedFor = std::move(text);
                                       // askedFor is set before this call, so a change handler
                                       // that runs for the new term already finds it recorded and
                                       // does not ask a second time.
                                       vm->updateResults();
                                   });
}

d::Element QuorvaneSearchList::body(d::BuildContext& ctx) const {
    ctx.observe(viewModel);
    // The search text updateResults() last ran for. The field asks at once, so that the text and its results
    // render in one pass; a change written by anyone else is asked for after the rebuild that shows it.
    auto askedFor = ctx.stateObject<std::string>(
        "askedFor", [&] { return std::make_shared<std::string>(viewModel->searchTerm()); });
    // This reading decides the drag block and the header; bodyForState() takes its own.
    const auto state = viewModel->searchState();
    auto list = d::list(bodyForState())
                    .scrollContentBackground(d::Visibility::hidden)
                    .background(ui::Color::clear(), ui::Edges::all)
                    .searchable(searchText(askedFor), d::SearchPlacement::navigationBarDrawerAlways,
                                viewModel->searchHint())
                    .onChange(viewModel->searchTerm(),
                              [vm = viewModel, askedFor](const d::AnyValue& term) {
                                  // Equal texts mean that the field's binding has already asked.
                                  // Typing "ab" sets askedFor to "ab", so this returns; if other
                                  // code then sets the term to "cd", the texts differ, "cd" is
                                  // recorded and the results are asked for once. The dereference
                                  // relies on the watched value being a std::string.
                                  if (*term.get<std::string>() == *askedFor) return;
                                  *askedFor = *term.get<std::string>();
                                  vm->updateResults();
                              })
                    .listStyle(d::ListStyle::plain);
    // Applied only in the loading state, while the rows are placeholders.
    if (state == SearchState::loading) list.blockingDrag(0);
    list.accessibilityElement(d::ChildBehavior::contain).accessibilityIdentifier("search_list");
    // The state noRecentSearchResults goes without the header too; its empty view carries a title
    // of its own.
    if (title.empty() || state != SearchState::recentSearchResults) {
        return d::vstack(d::StackSpec{d::Alignment::leading, 0}, std::move(list));
    }
    auto header = d::component<QuorvaneText>(title, 16, QVFontWeight::regular, "#181818")
                      .padding(ui::Edges::bottom, 12)
                      .padding(ui::Edges::leading, 16);
    return d::vstack(d::StackSpec{d::Alignment::leading, 0}, std::move(header), std::move(list));
}

// Recent and searched records share one branch because both come from recordRows(); the header in
// body() is what tells them apart. Loading does not touch recordRows() and makes its own rows.
d::Element QuorvaneSearchList::bodyForState() const {
    switch (viewModel->searchState()) {
        case SearchState::recentSearchResults:
        case SearchState::searchResults: return RecordList(viewModel->recordRows(), getRowCount());
        case SearchState::noRecentSearchResults: return RecentSearchEmptyView();
        case SearchState::noSearchResults: return SearchEmptyView();
        case SearchState::loading: return LoadingView();
    }
    // Reached only for a state that no case names; the list then has no rows.
    return d::empty();
}

// The cast depends on the constructor having raised negative sizes to 0: a -1 would turn into a
// huge unsigned number and lift the limit. With size 20, 35 records give 20 rows and 3 records
// give 3. recordRows() must not return null, since it is dereferenced here.
std::size_t QuorvaneSearchList::getRowCount() const {
    return std::min(viewModel->recordRows()->size(), static_cast<std::size_t>(size));
}

d::Element QuorvaneSearchList::RecordList(std::shared_ptr<const RecordRows> recordData, std::size_t listSize) const {
    // Never more rows than records, whatever the caller counted; each row, and with it its record, made when
    // the list shows it.
    const std::size_t count = std::min(listSize, recordData->size());
    // Rows are made after this method has returned, so the closure takes a copy of the component
    // and a share of the records instead of references. The first and last tests use the clamped
    // count, so the row that ends the visible list gets the bottom treatment even when more
    // records exist.
    return d::group(d::lazyForEachIndex(count, [self = *this, recordData, count](std::size_t i) {
        return self.RecordRow(recordData->at(i), i == 0, i + 1 == count);
    }));
}

d::Element QuorvaneSearchList::RecordRow(const RecordRepresentation& record, bool isFirst, bool isLast) const {
    using Corners = ui::RectCorners;
    // The last row hides its bottom separator, as no row follows it.
    auto row = recordRowViewBuilder(record)
                   .listRowInsets(ui::EdgeInsets{0, 0, 0, 0})
                   .listRowSeparator(isLast ? d::Visibility::hidden : d::Visibility::automatic, d::VerticalEdges::bottom);
    // The first row rounds its top corners here and the last its bottom corners below. A single
    // row is both, so it passes through both calls with radius 8 and has all four corners rounded;
    // a middle row gets radius 0 and no corners twice.
    row = cornerRadius(std::move(row), isFirst ? 8 : 0, isFirst ? Corners::topLeft | Corners::topRight : Corners{});
    row = cornerRadius(std::move(row), isLast ? 8 : 0, isLast ? Corners::bottomLeft | Corners::bottomRight : Corners{});
    // The padding comes after the rounding, so the 16 points under the last row lie outside its
    // rounded shape.
    return std::move(row).padding(ui::Edges::bottom, isLast ? 16 : 0).listRowBackground(transparentRowBackground());
}

d::Element QuorvaneSearchList::LoadingView() const {
    // A size of 50 gives 20 placeholders, a size of 5 gives 5 and a size of 0 none. The value
    // cannot be negative here, which makes the cast sound.
    const auto count = static_cast<std::size_t>(std::min<std::int64_t>(size, 20));
    // The vector holds count copies of one stub record, and they are drawn by recordRowViewBuilder
    // like real ones. A builder passed to this component therefore has to cope with stub records.
    return RecordList(std::make_shared<const VectorRecordRows>(std::make_shared<const std::vector<RecordRepresentation>>(
                          count, StencilUtilities::createStubRecord())),
                      count);
}

d::Element QuorvaneSearchList::RecentSearchEmptyView() const {
    const auto& ink = ColorPalette::gray13();
    return emptyStateRow(d::vstack(d::StackSpec{d::Alignment::center}, picture("desert"),
                                   d::text(noRecentResultsTitle)
                                       .font(ui::Font::system(18, ui::FontWeight::bold))
                                       .foregroundColor(ink)
                                       .padding(ui::Edges::bottom, 2)
                                       .accessibilityIdentifier("empty_screen_title"),
                                   d::text(noRecentResultsMessage)
                                       .font(ui::Font::system(16, ui::FontWeight::regular))
                                       .foregroundColor(ink)
                                       .multilineTextAlignment(d::TextAlignment::center)
                                       .accessibilityIdentifier("empty_screen_message")));
}

d::Element QuorvaneSearchList::SearchEmptyView() const {
    // The term is read at each build, so the message names the text the view model holds at that
    // moment, not necessarily the one last asked for.
    const auto message =
        platform::foundation::fillFormat(frameworkText("$rvl_no_results_for"), {viewModel->searchTerm()});
    return emptyStateRow(d::vstack(d::StackSpec{d::Alignment::center}, picture("balloon"),
                                   d::text(message)
                                       .font(ui::Font::system(18, ui::FontWeight::bold))
                                       .foregroundColor(ColorPalette::gray13())
                                       .accessibilityIdentifier("empty_search_title")));
}

}  // namespace ravensel
