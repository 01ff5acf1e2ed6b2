/*
 * Plays the user of a test's window: it looks up views and controllers, then changes them through
 * their own setters and sends the actions or delegate calls that a gesture would cause. Identifier
 * lookups go through views(), which covers presented controllers as well as the window. Most
 * gestures on a view first call requireShown() and throw when the view is not shown, while a
 * disabled control is left alone without an error. Animations and queued work that a gesture
 * starts are carried on by settle() or advance(), which move the scope's manual clock and drain
 * the main queue.
 */
#include "Platform/UI/Testing/Driver.h"
#include "Platform/UI/Testing/ScreenPicture.h"

#include "Platform/Dispatch/MainQueue.h"
#include "Platform/UI/Application.h"
#include "Platform/UI/Control.h"
#include "Platform/UI/Internal/AnimationEngine.h"
#include "Platform/UI/Internal/ViewAccess.h"
#include "Platform/UI/NavigationController.h"
#include "Platform/UI/RefreshControl.h"
#include "Platform/UI/SegmentedControl.h"
#include "Platform/UI/TableView.h"
#include "Platform/UI/Testing/Dump.h"
#include "Platform/UI/Window.h"

#include "Platform/UI/AlertController.h"
#include "Platform/UI/Internal/ModalTransition.h"
#include "Platform/UI/Switch.h"
#include "Platform/UI/TabBarController.h"
#include "Platform/UI/TextView.h"

#include <set>
#include <stdexcept>

namespace platform::ui::testing {

namespace {

// Appends the view before its subviews, depth first. A skipped view is left out with everything
// below it, which lets views() cut one presented tree out of another.
void collect(const std::shared_ptr<View>& view, const std::set<const View*>& skipped,
             std::vector<std::shared_ptr<View>>& into) {
    if (skipped.count(view.get())) return;
    into.push_back(view);
    for (const auto& subview : view->subviews()) collect(subview, skipped, into);
}

// A hidden ancestor hides the view as well, so the loop climbs from the view itself to the top of
// its tree. An alpha of exactly 0.01 already counts as invisible.
bool isHittable(const View& view) {
    if (!view.window() || view.alpha() <= 0.01) return false;
    for (auto each = view.weak_from_this().lock(); each; each = each->superview()) {
        if (each->isHidden()) return false;
    }
    return true;
}

// Finds the controller through the bar's direct superview; the result is null for a bar that
// stands elsewhere. The pointer does not own the controller.
NavigationController* navigationOf(const NavigationBar& bar) {
    auto container = bar.superview();
    return container ? dynamic_cast<NavigationController*>(internal::controllerOf(*container)) : nullptr;
}

}  // namespace

Driver::Driver(ApplicationScope& scope) : scope_(scope) {}

// Lists each presented controller's tree, topmost first, and the window's remaining views last. If
// the root presents A and A presents B, the chain is B, A and the result is B's views, A's views
// without B's, then the window's without either.
std::vector<std::shared_ptr<View>> Driver::views() const {
    auto window = scope_.window();
    std::vector<std::shared_ptr<ViewController>> chain;
    for (auto each = window->topPresentedController(); each && each != window->rootViewController();
         each = each->presentingViewController()) {
        chain.push_back(each);
    }
    std::set<const View*> presentedRoots;
    for (const auto& presented : chain) presentedRoots.insert(presented->view().get());
    std::vector<std::shared_ptr<View>> found;
    for (const auto& presented : chain) {
        // The tree being collected must not be in the skipped set, or collect() would return at
        // its root; it goes back in afterwards so that later trees do not list it again.
        presentedRoots.erase(presented->view().get());
        collect(presented->view(), presentedRoots, found);
        presentedRoots.insert(presented->view().get());
    }
    collect(window, presentedRoots, found);
    return found;
}

std::vector<std::shared_ptr<View>> Driver::findAll(std::string_view accessibilityIdentifier) const {
    std::vector<std::shared_ptr<View>> found;
    for (const auto& view : views()) {
        if (view->accessibility().identifier == accessibilityIdentifier) found.push_back(view);
    }
    return found;
}

// Insists on exactly one match: none and duplicates both throw, with the count and a dump of the
// window in the message.
std::shared_ptr<View> Driver::find(std::string_view accessibilityIdentifier) const {
    auto found = findAll(accessibilityIdentifier);
    if (found.size() != 1) {
        throw std::runtime_error(std::to_string(found.size()) + " views with identifier \"" +
                                 std::string(accessibilityIdentifier) + "\" in\n" + dump());
    }
    return found.front();
}

std::vector<std::shared_ptr<BarButtonItem>> Driver::barButtons() const {
    std::vector<std::shared_ptr<BarButtonItem>> buttons;
    for (const auto& bar : findAll<NavigationBar>()) {
        auto* navigation = navigationOf(*bar);
        if (!navigation || bar->isHidden()) continue;
        const auto& item = navigation->topViewController()->navigationItem();
        buttons.insert(buttons.end(), item.leftBarButtonItems.begin(), item.leftBarButtonItems.end());
        buttons.insert(buttons.end(), item.rightBarButtonItems.begin(), item.rightBarButtonItems.end());
    }
    return buttons;
}

// The identifier and the title are equally good, and the first match wins; unlike find(),
// duplicates do not throw.
std::shared_ptr<BarButtonItem> Driver::findBarButton(std::string_view identifierOrTitle) const {
    for (const auto& button : barButtons()) {
        if (button->accessibilityIdentifier == identifierOrTitle || button->title == identifierOrTitle) return button;
    }
    throw std::runtime_error("no bar button \"" + std::string(identifierOrTitle) + "\" in\n" + dump());
}

// Cells are tried first because a tap on one means selecting its row; a view that is neither a
// cell nor a control is left to its gesture recognizers.
void Driver::tap(View& view) {
    if (auto* cell = dynamic_cast<TableViewCell*>(&view)) {
        tapRow(*cell);
        return;
    }
    auto* control = dynamic_cast<Control*>(&view);
    if (!control) {
        tapRecognizers(view);
        return;
    }
    requireShown(view);
    if (!control->isEnabled()) return;
    control->setHighlighted(true);
    control->sendActions(ControlEvents::touchDown);
    // Cleared between the two actions, so touchDown handlers run while the control is highlighted
    // and touchUpInside handlers after it is released.
    control->setHighlighted(false);
    control->sendActions(ControlEvents::touchUpInside);
}

void Driver::tapRow(TableViewCell& cell) {
    requireShown(cell);
    auto table = std::dynamic_pointer_cast<TableView>(cell.superview());
    // None for a cell that is not visible in the table, such as one waiting for reuse, so a stale
    // cell pointer throws instead of selecting some other row.
    auto path = table ? table->indexPath(cell) : std::nullopt;
    if (!path) throw std::logic_error(cell.debugName() + " shows no row of a table");
    if (!table->allowsSelection) return;
    // Selects before telling the delegate, so didSelectRow finds the row selected and can deselect
    // it.
    table->selectRow(*path, false);
    if (auto delegate = table->tableDelegate.lock()) delegate->didSelectRow(*table, *path);
}

void Driver::select(SegmentedControl& control, int index) {
    requireShown(control);
    // Checked before isEnabled(), so a wrong index throws even when the control is disabled.
    if (index < 0 || index >= control.numberOfSegments()) {
        throw std::out_of_range("no segment " + std::to_string(index) + " in " + control.debugName());
    }
    if (!control.isEnabled()) return;
    control.setSelectedSegmentIndex(index);
    control.sendActions(ControlEvents::valueChanged);
}

void Driver::pull(ScrollView& view) {
    auto refresh = view.refreshControl();
    if (!refresh) throw std::logic_error(view.debugName() + " has no refresh control");
    requireShown(view);
    // A pull during a refresh does nothing, so the handler is not started a second time.
    if (refresh->isRefreshing() || !refresh->isEnabled()) return;
    refresh->beginRefreshing();
    refresh->sendActions(ControlEvents::valueChanged);
}

void Driver::requireShown(const View& view) const {
    if (!isHittable(view)) throw std::logic_error(view.debugName() + " is not shown in the window");
}

void Driver::tap(BarButtonItem& item) { item.trigger(); }

std::shared_ptr<NavigationController> Driver::shownNavigationController() const {
    for (const auto& bar : findAll<NavigationBar>()) {
        if (auto* navigation = navigationOf(*bar)) {
            return std::static_pointer_cast<NavigationController>(navigation->shared_from_this());
        }
    }
    return nullptr;
}

void Driver::back() {
    auto navigation = shownNavigationController();
    if (!navigation) throw std::logic_error("no navigation controller is shown");
    navigation->pop(true);
}

Driver::InteractivePop::InteractivePop(std::shared_ptr<NavigationController> navigation,
                                       std::shared_ptr<TransitionCoordinator> coordinator)
    : navigation_(std::move(navigation)), coordinator_(std::move(coordinator)) {}

// Each ends only the pop it began.
void Driver::InteractivePop::finish() {
    // The coordinator identifies the pop. beginInteractivePop() refuses a null one, so a
    // controller with no transition under way never matches and the call does nothing.
    if (navigation_->transitionCoordinator() == coordinator_) navigation_->finishInteractivePop();
}

void Driver::InteractivePop::cancel() {
    if (navigation_->transitionCoordinator() == coordinator_) navigation_->cancelInteractivePop();
}

Driver::InteractivePop Driver::beginInteractivePop() {
    auto navigation = shownNavigationController();
    auto coordinator = navigation ? navigation->beginInteractivePop() : nullptr;
    if (!coordinator) throw std::logic_error("no shown navigation controller can pop interactively");
    return InteractivePop(navigation, coordinator);
}

// Jumps the clock from deadline to deadline, draining the main queue before each look. With a
// limit of 1 s and deadlines at 0.3 s and 0.8 s it advances by 0.3 s, then 0.5 s, and returns once
// no deadline or queued work is left.
void Driver::settle(Seconds limit) {
    auto& clock = scope_.clock();
    const auto latest = clock.uptime() + std::chrono::round<dispatch::Duration>(limit);
    for (int round = 0; round < 1000; ++round) {
        dispatch::MainQueue::drain();
        auto next = internal::AnimationEngine::nextDeadline();
        if (!next) {
            if (dispatch::MainQueue::pendingCount() == 0) return;
            // Work still queued without a deadline gets another round with the clock unmoved; the
            // round count ends work that keeps requeueing itself.
            continue;
        }
        // The limit is measured from the start of the call, and the clock is not moved to a
        // deadline beyond it.
        if (*next > latest) throw std::runtime_error("settle: an animation or transition ends after the limit");
        if (*next > clock.uptime()) clock.advance(*next - clock.uptime());
    }
    throw std::runtime_error("settle: the main queue or the animations kept going for 1,000 rounds");
}

// Makes one jump and one drain, so unlike settle() it does not stop at the deadlines in between.
void Driver::advance(Seconds by) {
    scope_.clock().advance(std::chrono::round<dispatch::Duration>(by));
    dispatch::MainQueue::drain();
}

std::string Driver::dump() const { return testing::dump(*scope_.window()); }

foundation::Result<void> Driver::snapshot(const std::filesystem::path& path) const {
    return writeScreenPicture(*scope_.window(), path);
}

void Driver::setOn(Switch& control, bool on) {
    requireShown(control);
    // Setting the state it already has sends no valueChanged.
    if (!control.isEnabled() || control.isOn() == on) return;
    control.setOn(on, true);
    control.sendActions(ControlEvents::valueChanged);
}

std::shared_ptr<TabBarController> Driver::shownTabBarController() const {
    for (const auto& bar : findAll<TabBar>()) {
        auto container = bar->superview();
        auto* tabs = container ? dynamic_cast<TabBarController*>(internal::controllerOf(*container)) : nullptr;
        if (tabs && isHittable(*bar)) return std::static_pointer_cast<TabBarController>(tabs->shared_from_this());
    }
    return nullptr;
}

void Driver::selectTab(size_t index) {
    auto tabs = shownTabBarController();
    if (!tabs) throw std::logic_error("no tab bar is shown");
    if (index >= tabs->viewControllers().size()) {
        throw std::out_of_range("no tab " + std::to_string(index) + " in " + tabs->debugName());
    }
    tabs->setSelectedIndex(index);
}

void Driver::tapAlertAction(std::string_view title) {
    auto alert = std::dynamic_pointer_cast<AlertController>(scope_.window()->topPresentedController());
    std::shared_ptr<AlertAction> chosen;
    for (const auto& action : alert ? alert->actions() : std::vector<std::shared_ptr<AlertAction>>{}) {
        // With several enabled actions of the same title, the last one is taken.
        if (action->title() == title && action->isEnabled) chosen = action;
    }
    if (!chosen) throw std::runtime_error("no enabled alert action \"" + std::string(title) + "\" in\n" + dump());
    // The handler runs from the dismissal's completion, not here; the capture keeps the action
    // alive until then.
    alert->dismiss(true, [chosen] { chosen->invokeHandler(); });
}

void Driver::scroll(ScrollView& view, Point offset, bool decelerate) {
    requireShown(view);
    if (!view.isScrollEnabled) return;
    // The delegate is fetched again before each later call, because a callback or the offset
    // change may replace or release it.
    auto told = view.scrollDelegate();
    if (told) told->scrollViewWillBeginDragging(view);
    view.setContentOffset(offset);
    if (told = view.scrollDelegate(); told) told->scrollViewDidEndDragging(view, decelerate);
    if (told = view.scrollDelegate(); told && decelerate) told->scrollViewDidEndDecelerating(view);
}

void Driver::type(TextView& view, std::string_view text) {
    requireShown(view);
    if (!view.becomeFirstResponder()) throw std::logic_error(view.debugName() + " is not editable");
    // Inserts one UTF-8 code point at a time, as separate keystrokes. Bytes of the form 10xxxxxx
    // continue a character, so "aé" (61 C3 A9) gives two insertions, "a" and then both bytes of
    // "é". A combining accent arrives as an insertion of its own.
    for (size_t start = 0; start < text.size();) {
        size_t end = start + 1;
        while (end < text.size() && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) ++end;
        view.insertText(text.substr(start, end - start));
        start = end;
    }
}

bool Driver::interactiveDismiss(ViewController& presented) {
    return internal::ModalTransition::dismissByUser(presented);
}

}  // namespace platform::ui::testing
