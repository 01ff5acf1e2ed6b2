// Acts like a user on the key window of an ApplicationScope and the controllers presented over it.
// Interactions run their handlers at once and never drain the main queue; settle() and advance() do, so
// "only after a drain" stays assertable.
//
// Queries search the top-most presented controller's view first, then down the presentation chain to the
// window, each in tree order.
//
// Thread safety: main thread only.
#pragma once

#include "Platform/Foundation/Result.h"
#include "Platform/UI/Accessibility.h"
#include "Platform/UI/Export.h"
#include "Platform/UI/Geometry.h"
#include "Platform/UI/GestureRecognizer.h"
#include "Platform/UI/Testing/ApplicationScope.h"

#include <cstddef>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace platform::ui {
class BarButtonItem;
class NavigationController;
class ScrollView;
class SegmentedControl;
class TableViewCell;
class TransitionCoordinator;
class View;
class AlertController;
class Switch;
class TabBarController;
class TextView;
class ViewController;
}  // namespace platform::ui

namespace platform::ui::testing {

class PLATFORM_UI_EXPORT Driver {
public:
    explicit Driver(ApplicationScope& scope);

    // The one view with this accessibility identifier; throws std::runtime_error (with the dump) when
    // there is none or more than one.
    std::shared_ptr<View> find(std::string_view accessibilityIdentifier) const;
    std::vector<std::shared_ptr<View>> findAll(std::string_view accessibilityIdentifier) const;
    template <class V>
    std::vector<std::shared_ptr<V>> findAll() const {
        std::vector<std::shared_ptr<V>> found;
        for (const auto& view : views()) {
            if (auto typed = std::dynamic_pointer_cast<V>(view)) found.push_back(typed);
        }
        return found;
    }
    // The bar button items of the shown navigation bars, in query order, each bar's left items first.
    std::vector<std::shared_ptr<BarButtonItem>> barButtons() const;
    // The first of barButtons() whose identifier or title is the text; throws std::runtime_error (with the
    // dump) when there is none.
    std::shared_ptr<BarButtonItem> findBarButton(std::string_view identifierOrTitle) const;

    // A control's tap: highlight, touchDown, unhighlight, touchUpInside; a disabled control ignores it.
    // A table cell's tap selects its row and tells the table's delegate (nothing when the table does not
    // allow selection). Any other view's tap is recognised by its tap recognisers (see gestures below).
    // Throws std::logic_error for a view that is none of these, outside the window or hidden.
    void tap(View& view);
    // A tap on segment `index`: selects it, then sends valueChanged (also when it was selected already);
    // a disabled control ignores it. Throws std::logic_error for a control outside the window or hidden,
    // std::out_of_range for an index outside the segments.
    void select(SegmentedControl& control, int index);
    // A pull down on the scroll view: its refresh control begins refreshing, then sends valueChanged;
    // nothing when it refreshes already or is disabled. Throws std::logic_error for a scroll view without
    // a refresh control, outside the window or hidden.
    void pull(ScrollView& view);
    // What tapping the item does (BarButtonItem::trigger).
    void tap(BarButtonItem& item);
    // Pops the top-most shown navigation controller, animated; throws std::logic_error without one.
    void back();

    // The user's edge swipe back on the top-most shown navigation controller, under way: the pop has
    // begun (NavigationController::beginInteractivePop) and ends with finish() or cancel().
    class PLATFORM_UI_EXPORT InteractivePop {
    public:
        std::shared_ptr<TransitionCoordinator> coordinator() const { return coordinator_; }
        // The user lifts the finger past the middle: the pop completes.
        void finish();
        // The user lets go early: the top comes back.
        void cancel();

    private:
        friend class Driver;
        InteractivePop(std::shared_ptr<NavigationController> navigation,
                       std::shared_ptr<TransitionCoordinator> coordinator);

        std::shared_ptr<NavigationController> navigation_;
        std::shared_ptr<TransitionCoordinator> coordinator_;
    };
    // Throws std::logic_error without a shown navigation controller that can pop interactively.
    InteractivePop beginInteractivePop();

    // Drains the main queue, advances the clock to each pending animation or transition end and drains
    // again, until nothing is pending. Throws std::runtime_error when an end lies beyond `limit` from
    // now or after 1,000 rounds.
    void settle(Seconds limit = Seconds{30});
    // Advances the clock by `by`, then drains the main queue.
    void advance(Seconds by);

    std::string dump() const;
    // Writes a PNG of the window to `path` through the installed screen painter (ScreenPicture.h); the
    // error when none is installed or painting fails. Never throws.
    foundation::Result<void> snapshot(const std::filesystem::path& path) const;

    // A user's toggle of the switch to `on`: sets it, then sends valueChanged; nothing when it is on
    // already or disabled. Throws std::logic_error for a switch outside the window or hidden.
    void setOn(Switch& control, bool on);
    // A tap on tab `index` of the top-most shown tab bar controller (TabBarController::setSelectedIndex).
    // Throws std::logic_error without a shown tab bar, std::out_of_range for an index outside the tabs.
    void selectTab(size_t index);
    // A tap on the enabled action titled `title` of the top-most presented alert: the alert is dismissed,
    // animated, and the action's handler runs when the dismissal ends. Throws std::runtime_error (with the
    // dump) when the top-most presented controller is no alert or has no such enabled action.
    void tapAlertAction(std::string_view title);
    // A user's drag of the content to `offset`: willBeginDragging, the offset change (didScroll),
    // didEndDragging, then didEndDecelerating when `decelerate`. Nothing when scrolling is disabled.
    // Throws std::logic_error for a scroll view outside the window or hidden.
    void scroll(ScrollView& view, Point offset, bool decelerate = false);
    // Makes the text view the first responder, then types `text` one character (code point) at a time.
    // Throws std::logic_error for a text view outside the window, hidden or not editable.
    void type(TextView& view, std::string_view text);
    // A user's swipe-down of the presented sheet (see PresentationController.h): false, with nothing done,
    // when it is not user-dismissible or its adaptive delegate refuses. A dismissal the transitioning
    // delegate makes interactive is then driven through its interaction controller.
    bool interactiveDismiss(ViewController& presented);
    // Gestures. A touch on a view reaches the recognisers of the kind asked for on that view, else on its
    // nearest ancestor that has one; disabled ones ignore it. Each throws std::logic_error for a view
    // outside the window or hidden, or when no recogniser of the kind is there. Locations are in the
    // touched view's coordinates.
    // A swipe on the view: its swipe recognisers for that direction recognise it.
    void swipe(View& view, SwipeGestureRecognizer::Direction direction);

    // A press held long enough at `at`: the long-press recognisers begin at once.
    class PLATFORM_UI_EXPORT LongPress {
    public:
        // The finger moves to `to` (changed).
        LongPress& move(Point to);
        void end();
        void cancel();

    private:
        friend class Driver;
        LongPress(std::weak_ptr<View> touched, std::vector<std::shared_ptr<LongPressGestureRecognizer>> recognizers);
        void step(GestureState state, Point at);

        std::weak_ptr<View> touched_;
        Point at_;
        std::vector<std::shared_ptr<LongPressGestureRecognizer>> recognizers_;
    };
    LongPress longPress(View& view, Point at);

    // A finger down at `start`: the first move begins the pan, later ones change it; end() or cancel()
    // finishes it (nothing happens for a pan that never moved).
    class PLATFORM_UI_EXPORT Pan {
    public:
        // `translation` is the movement since `start`, `velocity` in points per second.
        Pan& move(Point translation, Point velocity);
        void end();
        void cancel();

    private:
        friend class Driver;
        Pan(std::weak_ptr<View> touched, Point start, std::vector<std::shared_ptr<PanGestureRecognizer>> recognizers);
        void step(GestureState state);

        std::weak_ptr<View> touched_;
        Point start_, translation_, velocity_;
        bool moved_ = false;
        std::vector<std::shared_ptr<PanGestureRecognizer>> recognizers_;
    };
    Pan pan(View& view, Point start);

    // The screen reader's activate and escape gestures on the view; what the view answers.
    bool activate(View& view);
    bool escape(View& view);
    // The screen reader's three-finger scroll: passed from the focused element's container up to the
    // window, to the controller of each root view on the way, until one answers true. False when none
    // does or nothing is focused.
    bool accessibilityScroll(AccessibilityScrollDirection direction);

private:
    void tapRecognizers(View& view);

    // Every view, in query order.
    std::vector<std::shared_ptr<View>> views() const;
    std::shared_ptr<NavigationController> shownNavigationController() const;
    // Throws std::logic_error unless the view is in the window and shown.
    void requireShown(const View& view) const;
    void tapRow(TableViewCell& cell);
    std::shared_ptr<TabBarController> shownTabBarController() const;

    ApplicationScope& scope_;
};

}  // namespace platform::ui::testing
