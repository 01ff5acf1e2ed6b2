/*
 * Shows a record's actions as a table under a header, in a sheet that can grow from a partial
 * height to full. Rows come from the data source, their icons arrive later, and a picked row is
 * reported to the delegate by its index. The current presentation size and the table's scroll
 * switch are shared state: they decide what a header tap does, which accessibility labels are used
 * and whether the list scrolls. Expanding by header tap or by accessibility scrolling goes through
 * the same path, which updates that state itself.
 */
#include "Yarrowel/MoreActions/MoreActionsViewController.h"

#include "Drellick/Presentation/DrellickModalPresentationController.h"
#include "Drellick/Presentation/DrellickTransitioningDelegate.h"
#include "Platform/Dispatch/DispatchQueue.h"
#include "Platform/Dispatch/QueueAssertion.h"
#include "Platform/UI/AccessibilityElement.h"
#include "Platform/UI/Application.h"
#include "Platform/UI/ImageView.h"
#include "Platform/UI/LayoutConstraint.h"
#include "Platform/UI/Nib.h"
#include "Platform/UI/Window.h"
#include "Yarrowel/Images/ActionBarImageUtil.h"
#include "Yarrowel/MoreActions/MoreActionsTableViewCell.h"
#include "Yarrowel/Utilities/Localized.h"
#include "Yarrowel/Utilities/YarrowelBundle.h"

#include <algorithm>

namespace yarrowel {

namespace ui = platform::ui;
using drellick::DrellickPresentationSize;

namespace {

// Used both to register the cell maker and to dequeue, so the two must agree; the layout builder
// gives its cells the same text.
const char* const kReuseIdentifier = "MoreActionCell";

bool voiceOverRunning() { return ui::Application::shared().accessibility().isVoiceOverRunning(); }

ui::Rect intersection(ui::Rect a, ui::Rect b) {
    const double minX = std::max(a.minX(), b.minX()), maxX = std::min(a.maxX(), b.maxX());
    const double minY = std::max(a.minY(), b.minY()), maxY = std::min(a.maxY(), b.maxY());
    // Rects that only touch count as apart: spans 0 to 10 and 10 to 20 give maxX = minX = 10 and
    // an empty rect. Without this test, rects further apart would yield negative sizes.
    if (maxX <= minX || maxY <= minY) return {};
    return {{minX, minY}, {maxX - minX, maxY - minY}};
}

// The layout must be registered by the time this runs. If it yields no view, or a first view that
// is not a table cell, a plain cell stands in, so the table gets a cell either way.
std::shared_ptr<ui::TableViewCell> cellFromLayout(const std::string&) {
    auto views = ui::Nib::instantiate(*yarrowelBundle(), MoreActionsTableViewCell::nibName, {});
    auto cell = views.empty() ? nullptr : std::dynamic_pointer_cast<ui::TableViewCell>(views.front());
    return cell ? cell : ui::make<ui::TableViewCell>(ui::CellStyle::standard, std::nullopt);
}

}  // namespace

// The data source and delegate are locked before each use and are not kept alive from here, so the
// caller must own them; the appearance and image provider are shared.
MoreActionsViewController::MoreActionsViewController(std::shared_ptr<NativeActionBarViewDataSource> dataSource,
                                                     std::shared_ptr<NativeActionBarViewDelegate> delegate,
                                                     std::shared_ptr<const YarrowelAppearance> appearance,
                                                     std::shared_ptr<YarrowelImageProvider> imageProvider)
    : dataSource(dataSource),
      delegate(delegate),
      table_(ui::make<ui::TableView>(ui::Rect{}, ui::TableStyle::plain)),
      appearance_(std::move(appearance)),
      imageProvider_(std::move(imageProvider)) {}

void MoreActionsViewController::didInit() {
    DrellickPresentable::didInit();
    header_ = ui::make<NativeActionBarHeaderView>("Actions");
    // self() relies on shared_from_this, which needs an owning shared_ptr to exist already. That
    // is why the delegate is connected here and not in the constructor.
    header_->delegate = std::weak_ptr<NativeActionBarHeaderViewDelegate>(self());
}

std::shared_ptr<MoreActionsViewController> MoreActionsViewController::self() {
    return std::static_pointer_cast<MoreActionsViewController>(shared_from_this());
}

void MoreActionsViewController::viewDidLoad() {
    DrellickPresentable::viewDidLoad();
    // Comes before reloadData, since making a cell instantiates this layout by name.
    MoreActionsTableViewCell::registerLayout();
    table_->registerCell(kReuseIdentifier, cellFromLayout);
    table_->rowHeight = MoreActionsTableViewCell::rowHeight;
    table_->dataSource = std::weak_ptr<ui::TableViewDataSource>(self());
    table_->tableDelegate = std::weak_ptr<ui::TableViewDelegate>(self());
    // The list starts fixed; didChangeToSize turns scrolling on when the sheet reaches full size.
    table_->isScrollEnabled = false;
    view()->addSubview(table_);
    view()->addSubview(header_);
    setupAccessibility();
    setupConstraints();
    table_->reloadData();
    auto window = ui::Application::shared().keyWindow();
    if (!window) return;
    const double height = view()->frame().size.height;
    // The raw size is a fraction of the view's height, so the bottom inset makes up for the part
    // of the view that the full sheet leaves out. If the fraction were 0.9, a view 800 high with a
    // safe area of 34 would get 80 + 34 = 114, letting the last rows scroll clear of the edge.
    table_->contentInset = {
        0, 0, height - drellick::rawValue(DrellickPresentationSize::full) * height + window->safeAreaInsets().bottom,
        0};
}

void MoreActionsViewController::setupAccessibility() {
    header_->accessibility().isElement = true;
    // This is the label for the sheet before any size change; didChangeToSize replaces it
    // according to the new size.
    header_->accessibility().label =
        localizedInMainBundle(voiceOverRunning() ? "CLOSE_ACTION_BUTTON_LABEL" : "OPEN_FULL_ACTION_BUTTON_LABEL");
    header_->accessibility().traits = ui::AccessibilityTraits::button;
    table_->accessibility().identifier = "quorvane1:actionBarHalfSheet:tableView";
}

// Besides the constraints, sets the frames they describe (there is no solver).
void MoreActionsViewController::setupConstraints() {
    table_->setTranslatesAutoresizingMaskIntoConstraints(false);
    table_->separatorInset = {0, 12, 0, 0};
    auto root = view();
    const double headerHeight = halfSheetHeaderViewHeight();
    ui::LayoutConstraint::activate({
        header_->topAnchor().constraint(root->topAnchor()),
        header_->leadingAnchor().constraint(root->leadingAnchor()),
        header_->trailingAnchor().constraint(root->trailingAnchor()),
        header_->heightAnchor().constraint(headerHeight),
        table_->topAnchor().constraint(header_->bottomAnchor()),
        table_->leadingAnchor().constraint(root->leadingAnchor()),
        table_->trailingAnchor().constraint(root->trailingAnchor()),
        table_->bottomAnchor().constraint(root->bottomAnchor()),
    });
    table_->setTableFooterView(ui::make<ui::View>());
    const ui::Size size = root->bounds().size;
    header_->setFrame({{0, 0}, {size.width, headerHeight}});
    // A view shorter than the header would give a negative height, so the table then gets 0.
    table_->setFrame({{0, headerHeight}, {size.width, std::max(0.0, size.height - headerHeight)}});
}

void MoreActionsViewController::viewDidAppear(bool animated) {
    DrellickPresentable::viewDidAppear(animated);
    // Counted once the view has appeared, when the presenter that visibleTableRect measures
    // against is in place. accessibilityScroll uses the result as its page length.
    actionsPageSize = int64_t(table_->indexPathsForRows(visibleTableRect()).size());
}

// Moves the table's frame into the presenter's coordinates and clips it to the presenter's bounds.
// Only the size is kept, with the origin at 0, so the rect covers rows from the top of the list. A
// table 700 high that starts at y = 500 in a presenter 800 high gives a rect 300 high. Without a
// presenter the controller's own view is the reference.
ui::Rect MoreActionsViewController::visibleTableRect() {
    auto presenter = presentingViewController();
    auto reference = presenter ? presenter->view() : view();
    auto superview = table_->superview();
    if (!superview) return {};
    const ui::Rect frame = table_->frame();
    const ui::Point origin = superview->convert(frame.origin, reference.get());
    const ui::Rect shown = intersection({origin, frame.size}, reference->bounds());
    return {{0, 0}, shown.size};
}

double MoreActionsViewController::halfSheetViewInitialHeight() {
    double height = table_->numberOfSections() > 0 ? table_->numberOfRows(0) * MoreActionsTableViewCell::rowHeight : 0;
    height += halfSheetHeaderViewHeight();
    if (auto window = ui::Application::shared().keyWindow()) height += window->safeAreaInsets().bottom;
    // The result is a fraction of the view's height, which must not be zero here. Four rows make
    // 194; with a header of 60 and a safe area of 34 that is 288, or 0.36 of a view 800 high.
    return height / view()->frame().size.height;
}

void MoreActionsViewController::didChangeToSize(DrellickPresentationSize size) {
    DISPATCH_ASSERT_MAIN_THREAD();
    currentPresentationSize = size;
    const bool full = drellick::rawValue(size) == drellick::rawValue(DrellickPresentationSize::full);
    // Set before the background label is refreshed below, because backgroundViewAccessibilityLabel
    // reads this switch.
    table_->isScrollEnabled = full;
    header_->accessibility().label =
        localizedInMainBundle(full ? "CLOSE_ACTION_BUTTON_LABEL" : "OPEN_FULL_ACTION_BUTTON_LABEL");
    auto presentation =
        std::dynamic_pointer_cast<drellick::DrellickModalPresentationController>(presentationController());
    // Under another kind of presentation controller the cast gives null and only the sheet's own
    // state changes.
    if (presentation) presentation->setBackgroundViewAccessibilityLabel(backgroundViewAccessibilityLabel());
}

std::string MoreActionsViewController::backgroundViewAccessibilityLabel() {
    return localizedInMainBundle(table_->isScrollEnabled || voiceOverRunning() ? "SHOW_CLOSE_FULL_ACTION_BUTTON_LABEL"
                                                                               : "SHOW_CLOSE_HALF_ACTION_BUTTON_LABEL");
}

std::shared_ptr<drellick::DrellickHeaderView> MoreActionsViewController::halfSheetHeaderView(const std::string& title) {
    auto made = ui::make<NativeActionBarHeaderView>(title);
    // Connected like header_, so selecting this separate header also ends in didSelectHeaderView.
    made->delegate = std::weak_ptr<NativeActionBarHeaderViewDelegate>(self());
    return made;
}

void MoreActionsViewController::expandToFull() {
    auto transitioning = std::dynamic_pointer_cast<drellick::DrellickTransitioningDelegate>(transitioningDelegate());
    // Without a Drellick transition there is nothing to animate, and the size and labels stay as
    // they were.
    if (!transitioning) return;
    transitioning->dismissInteractive()->animate(drellick::DrellickConstants::animateToSizeDuration, self(),
                                                 drellick::rawValue(DrellickPresentationSize::full), {});
    // The new size is recorded here directly, so scrolling is already enabled when
    // accessibilityScroll goes on to move the list.
    didChangeToSize(DrellickPresentationSize::full);
}

void MoreActionsViewController::didSelectHeaderView(NativeActionBarHeaderView&) {
    if (currentPresentationSize == DrellickPresentationSize::full) {
        dismiss(true);
    } else {
        expandToFull();
    }
}

bool MoreActionsViewController::shouldAutorotate() const { return traitCollection().idiom != ui::Idiom::phone; }

ui::InterfaceOrientationMask MoreActionsViewController::supportedInterfaceOrientations() const {
    return traitCollection().idiom != ui::Idiom::phone ? ui::InterfaceOrientationMask::all
                                                       : ui::InterfaceOrientationMask::portrait;
}

bool MoreActionsViewController::shouldReceive(ui::GestureRecognizer&, const ui::Touch&) { return true; }

bool MoreActionsViewController::shouldRecognizeSimultaneously(ui::GestureRecognizer&, ui::GestureRecognizer&) {
    return true;
}

int MoreActionsViewController::numberOfRows(ui::TableView&, int) {
    auto source = dataSource.lock();
    // Once the data source is gone the table is simply empty.
    return source ? source->numberOfActions() : 0;
}

std::shared_ptr<ui::TableViewCell> MoreActionsViewController::cellForRow(ui::TableView& tableView,
                                                                         ui::IndexPath indexPath) {
    auto dequeued = tableView.dequeueReusableCell(kReuseIdentifier, indexPath);
    auto cell = std::dynamic_pointer_cast<MoreActionsTableViewCell>(dequeued);
    // Covers the plain cell that cellFromLayout falls back to, which has no outlets to fill.
    if (!cell) return ui::make<ui::TableViewCell>(ui::CellStyle::standard, std::nullopt);
    auto source = dataSource.lock();
    if (!source) return cell;
    auto model = source->modelForIndex(indexPath.row);
    if (!model) return cell;
    // Must run before loadIcon: configure raises the request number that loadIcon captures, and in
    // the reverse order the icon would be dropped as outdated.
    cell->configure(model->label(), *appearance_);
    loadIcon(cell, *model);
    return cell;
}

// The icon reaches the cell on a later main-queue turn, and only while the cell still shows this request.
void MoreActionsViewController::loadIcon(const std::shared_ptr<ui::TableViewCell>& tableCell,
                                         const ActionModel& model) {
    // The unchecked cast holds because cellForRow, the caller, passes a cell it has already cast
    // to this type.
    auto cell = std::static_pointer_cast<MoreActionsTableViewCell>(tableCell);
    const uint64_t request = cell->iconRequest();
    ActionBarImageUtil::actionBarImage(model, appearance_, imageProvider_, ui::Application::shared().mainScreen().scale,
                                       [cell, request](ActionBarImage pair) {
                                           platform::dispatch::DispatchQueue::main()->async([cell, request, pair] {
                                               // Compared inside the queued block, not when the
                                               // image arrives, because the cell may be configured
                                               // for another row between the two. The captured
                                               // shared pointer keeps the cell alive until then.
                                               if (cell->iconRequest() != request) return;
                                               if (auto icon = cell->iconImageView.lock()) icon->setImage(pair.normal);
                                           });
                                       });
}

void MoreActionsViewController::didSelectRow(ui::TableView&, ui::IndexPath indexPath) {
    // The block captures the weak delegate and the row, not this controller, so it does not depend
    // on the controller outliving the dismissal.
    dismiss(true, [weakDelegate = delegate, row = indexPath.row] {
        if (auto target = weakDelegate.lock()) target->didSelectAction(row);
    });
}

void MoreActionsViewController::scrollViewDidScroll(ui::ScrollView& scrollView) {
    // An offset of 12 sets both flags. Back at 0, or pulled past the top to -5, both are cleared.
    const bool scrolledDown = scrollView.contentOffset().y > 0;
    shouldIgnoreDrag_ = scrolledDown;
    table_->isScrollEnabled = scrolledDown;
}

void MoreActionsViewController::scrollViewDidEndDecelerating(ui::ScrollView& scrollView) {
    lastScrollOffset_ = scrollView.contentOffset();
    shouldIgnoreDrag_ = false;
}

// Moves the focus by one page of rows, counted from the row that holds the focused element. It
// returns true on each path, also when no row is focused, the data source is gone or the direction
// is neither up nor down.
bool MoreActionsViewController::accessibilityScroll(ui::AccessibilityScrollDirection direction) {
    DISPATCH_ASSERT_MAIN_THREAD();
    auto focused = ui::Application::shared().accessibility().focusedElement();
    auto cell = focused ? std::dynamic_pointer_cast<MoreActionsTableViewCell>(focused->container()) : nullptr;
    auto indexPath = cell ? table_->indexPath(*cell) : std::nullopt;
    auto source = dataSource.lock();
    if (!indexPath || !source) return true;
    const int count = source->numberOfActions();
    if (count <= 0) return true;
    const int page = int(actionsPageSize);
    int target = 0;
    if (direction == ui::AccessibilityScrollDirection::down) {
        // With focus on row 3, a page of 6 and 8 actions, down gives min(9, 7) = 7 and up gives
        // max(-3, 0) = 0.
        target = std::min(indexPath->row + page, count - 1);
    } else if (direction == ui::AccessibilityScrollDirection::up) {
        target = std::max(indexPath->row - page, 0);
    } else {
        return true;
    }
    if (currentPresentationSize != DrellickPresentationSize::full) expandToFull();
    // The count above comes from the data source, which may have changed since the last reload:
    // with 10 actions there but 8 rows in the table, a target of 9 becomes 7.
    target = std::min(target, table_->numberOfRows(indexPath->section) - 1);  // rows the table knows of
    const ui::IndexPath shown{indexPath->section, target};
    // Not animated, so that the row is in place when its cell is asked for in the next step.
    table_->scrollToRow(shown, ui::ScrollPosition::middle, false);
    auto shownCell = table_->cellForRow(shown);
    // Moves the focus to the new row's cell; if the table has no cell for it, the notification
    // goes out with an empty argument.
    ui::Application::shared().accessibility().post(
        ui::AccessibilityNotification::layoutChanged,
        shownCell ? ui::AccessibilityArgument(std::weak_ptr<ui::View>(shownCell)) : ui::AccessibilityArgument());
    return true;
}

}  // namespace yarrowel
