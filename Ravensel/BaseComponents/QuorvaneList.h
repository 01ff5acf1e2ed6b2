// The list of a record list view model's records, each drawn by the caller's row builder. It picks what to
// show by the view model's LoadingState: placeholder rows while loading (embedded: `size` rows of the stub
// record; fullscreen: at most MAX_STENCIL_ROWS, not draggable), the error card with a retry that reloads,
// the empty-list text, or up to `size` records. Embedded (not fullscreen), the list is as high as its rows
// times the view model's rowHeight; fullscreen, its first and last rows get rounded outer corners.
//
// With a QuorvaneListViewModel that has navigation and a swipe-action model, rows offer swipe buttons (call,
// email and map on the trailing edge, quick actions on the leading edge); a button with several URLs opens
// a choice dialog, the quick-action button opens a sheet of the object type's quick actions, and the action
// picked there is handed to the swipe-action model on the main queue after the sheet has closed.
//
// Thread safety: a value; built and driven on the main thread.
#pragma once

#include "Platform/Declarative/AnyValue.h"
#include "Platform/Declarative/Component.h"
#include "Platform/Declarative/InputValues.h"
#include "Platform/Declarative/State.h"
#include "Ravensel/BaseComponents/ActionInfo.h"
#include "Ravensel/BaseComponents/ViewModels/ListViewModelRepresentation.h"
#include "Ravensel/Export.h"
#include "Ravensel/Utilities/ActionType.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace ravensel {

class QuorvaneListViewModel;

class RAVENSEL_EXPORT QuorvaneList final : public platform::declarative::Component {
public:
    using RowBuilder = std::function<platform::declarative::Element(const RecordRepresentation&)>;

    struct Constants {
        static constexpr std::int64_t DEFAULT_LIST_SIZE = 5;
        static constexpr std::int64_t MAX_STENCIL_ROWS = 20;
    };

    // A negative `size` counts as 0. `displayIcon` is kept for the caller; the list draws no icons itself.
    // `rowBuilderInput`, when given, is a value of everything `recordRowViewBuilder` reads besides its record:
    // when the records are published again, the rows of records with the same values are then kept as they
    // were built (not made again) while it and the list's own inputs compare equal. Without it every row
    // the list shows is made again.
    QuorvaneList(std::shared_ptr<ListViewModelRepresentation> viewModel, std::int64_t size,
                 std::optional<std::string> title, std::optional<std::map<std::string, std::string>> fieldMap,
                 bool fullscreen, bool displayIcon, std::optional<platform::declarative::Element> headerView,
                 RowBuilder recordRowViewBuilder, platform::declarative::AnyValue rowBuilderInput = {});

    platform::declarative::Element body(platform::declarative::BuildContext& ctx) const override;

    // The rows shown of `recordCount` records: the smaller of the two and `size`.
    std::int64_t getRowCount(std::size_t recordCount) const;

    const std::shared_ptr<ListViewModelRepresentation> viewModel;
    const std::int64_t size;
    const std::optional<std::string> title;
    const std::optional<std::map<std::string, std::string>> fieldMap;
    const bool fullscreen;
    const bool displayIcon;
    const std::optional<platform::declarative::Element> headerView;
    const RowBuilder recordRowViewBuilder;
    const platform::declarative::AnyValue rowBuilderInput;

private:
    struct ViewState;
    struct RowsInput;

    platform::declarative::Element bodyForState(const ViewState& state) const;
    platform::declarative::Element loadingView() const;
    platform::declarative::Element errorView() const;
    platform::declarative::Element listEmptyView() const;
    // The rows are made when the list builds them (only those it shows), each from the row the source
    // gives for it.
    platform::declarative::Element recordList(std::shared_ptr<const RecordRows> recordData, std::int64_t listSize,
                                              const ViewState& state) const;
    // `swipe`: swipeCapableViewModel(viewModel), found once for every row of a body.
    platform::declarative::Element recordRow(const RecordRepresentation& record, bool isFirst, bool isLast,
                                             const ViewState& state,
                                             const std::shared_ptr<QuorvaneListViewModel>& swipe) const;
    // The buttons of one edge of `record`, one per info.
    static std::vector<platform::declarative::Element> swipeButtons(
        const RecordRepresentation& record, platform::declarative::HorizontalEdge edge, std::vector<ActionInfo> infos,
        const ViewState& state, const QuorvaneListViewModel& swipe);
    // The choice dialog's buttons and the quick-action sheet's content, made when they are shown.
    static std::vector<platform::declarative::Element> confirmationDialogFor(
        const std::shared_ptr<ListViewModelRepresentation>& viewModel, const ViewState& state);
    static platform::declarative::Element sheetFor(const std::shared_ptr<ListViewModelRepresentation>& viewModel,
                                                   const ViewState& state);
    // Run from the main queue after the sheet has closed, so they take what they need by value.
    static void sheetDismissed(const std::shared_ptr<ListViewModelRepresentation>& viewModel, const ViewState& state);
    static void actionSelected(const std::shared_ptr<ListViewModelRepresentation>& viewModel,
                               const std::string& actionName, const ViewState& state);
    // The view model as a QuorvaneListViewModel with navigation and a swipe-action model; else null.
    static std::shared_ptr<QuorvaneListViewModel> swipeCapableViewModel(
        const std::shared_ptr<ListViewModelRepresentation>& viewModel);
};

}  // namespace ravensel
