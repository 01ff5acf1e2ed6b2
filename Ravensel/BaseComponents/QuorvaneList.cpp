#include "Ravensel/BaseComponents/QuorvaneList.h"

#include "Platform/Declarative/BuildContext.h"
#include "Platform/Declarative/Builders.h"
#include "Platform/Declarative/Lists.h"
#include "Platform/Dispatch/DispatchQueue.h"
#include "Ravensel/BaseComponents/QuorvaneActionList.h"
#include "Ravensel/BaseComponents/QuorvaneSwipeAction.h"
#include "Ravensel/BaseComponents/QuorvaneText.h"
#include "Ravensel/BaseComponents/ViewModels/QuorvaneListViewModel.h"
#include "Ravensel/Extensions/RoundedCorner.h"
#include "Ravensel/Extensions/StringLocalization.h"
#include "Ravensel/RVLComponents/RVLErrorView.h"
#include "Ravensel/Utilities/RavenselBundle.h"
#include "Ravensel/Utilities/StencilUtilities.h"
#include "Tessaline/Link.h"
#include "Tessaline/Navigation.h"

#include <algorithm>

namespace ravensel {

namespace d = platform::declarative;
namespace ui = platform::ui;
using d::HorizontalEdge;

namespace {

constexpr double kSheetRowHeight = 52;
constexpr double kCornerRadius = 8;

d::Element listText(const std::string& text) {
    return d::component<QuorvaneText>(text, 16, QVFontWeight::regular, std::string(QVFontConstants::defaultColor));
}

// The rounded outer corners of a fullscreen list's rows (RoundedCorner): the first row's top ones, the last
// row's bottom ones, none for the others. Made once; the rows' copies share them.
enum class CornerEdge { none, top, bottom };

const d::Element& rowCorners(CornerEdge edge) {
    using Corners = ui::RectCorners;
    static const d::Element none = RoundedCorner{kCornerRadius, Corners{0}}.shape();
    static const d::Element top =
        RoundedCorner{kCornerRadius, Corners(std::uint8_t(Corners::topLeft) | std::uint8_t(Corners::topRight))}.shape();
    static const d::Element bottom =
        RoundedCorner{kCornerRadius,
                      Corners(std::uint8_t(Corners::bottomLeft) | std::uint8_t(Corners::bottomRight))}.shape();
    switch (edge) {
        case CornerEdge::top: return top;
        case CornerEdge::bottom: return bottom;
        case CornerEdge::none: break;
    }
    return none;
}

// Every record row's background: made once, its copies share it.
const d::Element& clearRowBackground() {
    static const d::Element background = d::rectangle().fill(ui::Color(0, 0, 0, 0));
    return background;
}

}  // namespace

// The list's view state, kept by the host per list identity.
struct QuorvaneList::ViewState {
    d::StateRef<bool> actionDialogPresented;
    d::StateRef<bool> sheetPresented;
    d::StateRef<ActionType> actionTypeSwiped;
    d::StateRef<std::optional<RecordRepresentation>> recordSwiped;
    d::StateRef<std::optional<std::string>> vwcActionSelected;

    bool operator==(const ViewState&) const = default;
};

// What every row of one body is made from besides its record and place: the list's inputs that recordRow
// reads (the swipe buttons read the view model and whether quick actions are known) and the row builder's.
struct QuorvaneList::RowsInput {
    std::shared_ptr<ListViewModelRepresentation> viewModel;
    bool fullscreen = false;
    bool quickActionsKnown = false;
    ViewState state;
    d::AnyValue rowBuilder;

    bool operator==(const RowsInput&) const = default;
};

namespace {

// The input of one row (ForEachSpec::rowInput): the list's, the record's values and the row's place.
template <class Rows>
struct RecordRowInput {
    std::shared_ptr<const Rows> rows;
    std::shared_ptr<const RecordRows> records;
    std::size_t index = 0;
    bool isFirst = false;
    bool isLast = false;

    bool operator==(const RecordRowInput& other) const {
        return isFirst == other.isFirst && isLast == other.isLast &&
               records->at(index).hasSameValues(other.records->at(other.index)) &&
               (rows == other.rows || *rows == *other.rows);
    }
};

}  // namespace

QuorvaneList::QuorvaneList(std::shared_ptr<ListViewModelRepresentation> viewModel, std::int64_t size,
                           std::optional<std::string> title, std::optional<std::map<std::string, std::string>> fieldMap,
                           bool fullscreen, bool displayIcon, std::optional<d::Element> headerView,
                           RowBuilder recordRowViewBuilder, d::AnyValue rowBuilderInput)
    : viewModel(std::move(viewModel)),
      size(std::max<std::int64_t>(size, 0)),
      title(std::move(title)),
      fieldMap(std::move(fieldMap)),
      fullscreen(fullscreen),
      displayIcon(displayIcon),
      headerView(std::move(headerView)),
      recordRowViewBuilder(std::move(recordRowViewBuilder)),
      rowBuilderInput(std::move(rowBuilderInput)) {}

std::int64_t QuorvaneList::getRowCount(std::size_t recordCount) const {
    return std::min<std::int64_t>(static_cast<std::int64_t>(recordCount), size);
}

d::Element QuorvaneList::body(d::BuildContext& ctx) const {
    ctx.observe(viewModel);
    const ViewState state{ctx.state("actionDialogPresented", false), ctx.state("sheetPresented", false),
                          ctx.state("actionTypeSwiped", ActionType::call),
                          ctx.state("recordSwiped", std::optional<RecordRepresentation>()),
                          ctx.state("vwcActionSelected", std::optional<std::string>())};
    std::vector<d::Element> content;
    if (title && !title->empty()) content.push_back(listText(*title));
    content.push_back(bodyForState(state));
    return d::stack(d::ElementKind::vstack, d::StackSpec{d::Alignment::leading, 0}, std::move(content));
}

d::Element QuorvaneList::bodyForState(const ViewState& state) const {
    switch (viewModel->loadingState()) {
        case LoadingState::loading: {
            if (!fullscreen) return loadingView();
            const auto rows = std::min(size, Constants::MAX_STENCIL_ROWS);
            auto stubs =
                std::make_shared<const VectorRecordRows>(std::make_shared<const std::vector<RecordRepresentation>>(
                    static_cast<std::size_t>(rows), StencilUtilities::createStubRecord(fieldMap)));
            return recordList(std::move(stubs), rows, state);
        }
        case LoadingState::error: return errorView();
        case LoadingState::empty: return listEmptyView();
        case LoadingState::complete: {
            auto records = viewModel->recordRows();
            const auto rows = getRowCount(records->size());
            return recordList(std::move(records), rows, state);
        }
    }
    return d::Element();
}

d::Element QuorvaneList::loadingView() const {
    const auto stub = StencilUtilities::createStubRecord(fieldMap);
    return d::group(d::forEachIndex(static_cast<std::size_t>(size), [&](std::size_t) {
        return d::vstack(d::StackSpec{d::Alignment::leading, 8}, recordRowViewBuilder(stub))
            .frame({.minHeight = 32, .alignment = d::Alignment::center});
    }));
}

d::Element QuorvaneList::errorView() const {
    return d::component<RVLErrorView>(ErrorViewStyle::card, true, std::nullopt, std::nullopt,
                                      [viewModel = viewModel] { viewModel->reload(); });
}

d::Element QuorvaneList::listEmptyView() const {
    return listText(localized("$rvl_no_data", ravenselBundleId()))
        .padding(ui::Edges::leading | ui::Edges::trailing | ui::Edges::bottom, 16);
}

d::Element QuorvaneList::recordList(std::shared_ptr<const RecordRows> recordData, std::int64_t listSize,
                                    const ViewState& state) const {
    std::vector<d::Element> sections;
    if (headerView) {
        sections.push_back(d::section(std::nullopt, {d::Element(*headerView)
                                                         .listRowInsets(ui::EdgeInsets{})
                                                         .listRowBackground(d::rectangle().fill(ui::Color::clear()))}));
    }
    // A row is built only for a record that exists, and only when the list shows it.
    const auto rows = static_cast<std::size_t>(std::min<std::int64_t>(listSize, recordData->size()));
    const auto swipe = swipeCapableViewModel(viewModel);
    auto makeRow = [self = *this, recordData, rows, state, swipe](std::size_t index) {
        return self.recordRow(recordData->at(index), index == 0, index + 1 == rows, state, swipe)
            .listRowBackground(clearRowBackground());
    };
    // Rows are kept across publishes while their inputs are unchanged, when the row builder says what it reads.
    std::function<d::AnyValue(std::size_t)> rowInput;
    if (!rowBuilderInput.isEmpty()) {
        auto shared = std::make_shared<const RowsInput>(
            RowsInput{viewModel, fullscreen, swipe && !swipe->swipeActionViewModel()->quickActions().empty(), state,
                      rowBuilderInput});
        rowInput = [shared = std::move(shared), recordData, rows](std::size_t index) {
            return d::AnyValue(RecordRowInput<RowsInput>{shared, recordData, index, index == 0, index + 1 == rows});
        };
    }
    auto records = d::lazyForEachIndex(rows, std::move(makeRow), std::move(rowInput));
    auto list = d::list(std::move(sections), std::move(records))
                    .confirmationDialog(dialogTitle(state.actionTypeSwiped.get()), state.actionDialogPresented.binding(),
                                        d::TitleVisibility::visible,
                                        [viewModel = viewModel, state] {
                                            return QuorvaneList::confirmationDialogFor(viewModel, state);
                                        })
                    .sheet(
                        state.sheetPresented.binding(),
                        [viewModel = viewModel, state] {
                            platform::dispatch::DispatchQueue::main()->async(
                                [viewModel, state] { sheetDismissed(viewModel, state); });
                        },
                        [viewModel = viewModel, state] { return QuorvaneList::sheetFor(viewModel, state); })
                    .listStyle(d::ListStyle::plain);
    if (!fullscreen) {
        list.frame({.height = static_cast<double>(getRowCount(recordData->size())) * viewModel->rowHeight(),
                    .alignment = d::Alignment::center});
    }
    if (fullscreen && viewModel->loadingState() == LoadingState::loading) list.blockingDrag(0);
    return std::move(list)
        .accessibilityElement(d::ChildBehavior::contain)
        .accessibilityIdentifier(fullscreen ? "list_viewmore" : "list");
}

d::Element QuorvaneList::recordRow(const RecordRepresentation& record, bool isFirst, bool isLast,
                                   const ViewState& state, const std::shared_ptr<QuorvaneListViewModel>& swipe) const {
    auto row = recordRowViewBuilder(record)
                   .listRowInsets(ui::EdgeInsets{})
                   .listRowSeparator(isLast ? d::Visibility::hidden : d::Visibility::automatic,
                                     d::VerticalEdges::bottom);
    if (swipe) {
        // The swipe-action model keeps the infos of the trailing edge per record, which the choice dialog reads.
        auto infos = swipe->swipeActionViewModel()->actionInfos(record);
        row.swipeActions(HorizontalEdge::trailing, false,
                         swipeButtons(record, HorizontalEdge::trailing, std::move(infos.trailing), state, *swipe));
        row.swipeActions(HorizontalEdge::leading, true,
                         swipeButtons(record, HorizontalEdge::leading, std::move(infos.leading), state, *swipe));
    } else {
        row.swipeActions(HorizontalEdge::trailing, false, {});
        row.swipeActions(HorizontalEdge::leading, true, {});
    }
    if (!fullscreen) return row;
    row.clipShape(rowCorners(isFirst ? CornerEdge::top : CornerEdge::none), true);
    row.clipShape(rowCorners(isLast ? CornerEdge::bottom : CornerEdge::none), true);
    return std::move(row).padding(ui::Edges::bottom, isLast ? 16 : 0);
}

std::shared_ptr<QuorvaneListViewModel> QuorvaneList::swipeCapableViewModel(
    const std::shared_ptr<ListViewModelRepresentation>& viewModel) {
    auto list = std::dynamic_pointer_cast<QuorvaneListViewModel>(viewModel);
    if (!list || !list->navigation() || !list->swipeActionViewModel()) return nullptr;
    return list;
}

std::vector<d::Element> QuorvaneList::swipeButtons(const RecordRepresentation& record, HorizontalEdge edge,
                                                   std::vector<ActionInfo> infos, const ViewState& state,
                                                   const QuorvaneListViewModel& swipe) {
    std::vector<d::Element> buttons;
    for (auto& info : infos) {
        if (info.urlsAndLabels.empty() && info.actionType != ActionType::vwcActions) continue;
        auto onSelect = [state, edge, record, type = info.actionType] {
            state.actionDialogPresented.set(edge == HorizontalEdge::trailing);
            state.sheetPresented.set(edge == HorizontalEdge::leading);
            state.recordSwiped.set(record);
            state.actionTypeSwiped.set(type);
        };
        buttons.push_back(QuorvaneSwipeAction(info.actionType, swipe.navigation(), std::move(info.urlsAndLabels),
                                              std::move(onSelect))
                              .body()
                              .id(std::string(rawValue(info.actionType))));
    }
    return buttons;
}

std::vector<d::Element> QuorvaneList::confirmationDialogFor(const std::shared_ptr<ListViewModelRepresentation>& viewModel,
                                                            const ViewState& state) {
    std::vector<d::Element> actions;
    const auto list = swipeCapableViewModel(viewModel);
    const auto& record = state.recordSwiped.get();
    if (!list || !record) return actions;
    const auto& byRecord = list->swipeActionViewModel()->actionInfosForRecord();
    const auto infos = byRecord.find(record->recordId());
    if (infos == byRecord.end()) return actions;
    const auto info = std::find_if(infos->second.begin(), infos->second.end(), [&](const ActionInfo& candidate) {
        return candidate.actionType == state.actionTypeSwiped.get();
    });
    if (info == infos->second.end() || info->urlsAndLabels.size() < 2) return actions;
    for (const auto& pair : info->urlsAndLabels) {
        auto open = [navigation = list->navigation(), url = pair.url] {
            navigation->go(tessaline::Link(url, std::nullopt, std::nullopt));
        };
        actions.push_back(d::button(pair.label, std::move(open))
                              .accessibilityIdentifier("swipe_action_row")
                              .id(pair.url.absoluteString()));
    }
    return actions;
}

d::Element QuorvaneList::sheetFor(const std::shared_ptr<ListViewModelRepresentation>& viewModel,
                                  const ViewState& state) {
    auto list = std::dynamic_pointer_cast<QuorvaneListViewModel>(viewModel);
    if (!list || !list->swipeActionViewModel() || list->swipeActionViewModel()->quickActionRecords().empty()) {
        return d::Element();
    }
    const auto& records = list->swipeActionViewModel()->quickActionRecords();
    auto tapped = [state](const std::string& actionName) {
        state.vwcActionSelected.set(actionName);
        state.sheetPresented.set(!state.sheetPresented.get());
    };
    return d::component<QuorvaneActionList>(dialogTitle(ActionType::vwcActions), records, std::move(tapped))
        .accessibilityIdentifier("swipe_action_sheet")
        .presentationDetents({d::Detent::height(static_cast<double>(records.size() + 1) * kSheetRowHeight),
                              d::Detent::large()});
}

void QuorvaneList::sheetDismissed(const std::shared_ptr<ListViewModelRepresentation>& viewModel,
                                  const ViewState& state) {
    const auto selected = state.vwcActionSelected.get();
    if (selected) actionSelected(viewModel, *selected, state);
}

void QuorvaneList::actionSelected(const std::shared_ptr<ListViewModelRepresentation>& viewModel,
                                  const std::string& actionName, const ViewState& state) {
    auto list = std::dynamic_pointer_cast<QuorvaneListViewModel>(viewModel);
    if (!list || !list->swipeActionViewModel() || list->swipeActionViewModel()->quickActionRecords().empty()) return;
    const auto& record = state.recordSwiped.get();
    list->swipeActionViewModel()->itemAction()(actionName, record ? record->recordId() : std::string());
    state.vwcActionSelected.set(std::nullopt);
}

}  // namespace ravensel
