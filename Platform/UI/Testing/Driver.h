// Acts like a user on the key window of an ApplicationScope and the controllers presented over it.
// Interactions run their handlers at once and never drain the main queue; settle() and advance() do, so
// "only after a drain" stays assertable.
//
// Queries search the top-most presented controller's view first, then down the presentation chain to the
// window, each in tree order.
//
// Thread safety: main thread only.
#pragma once

#include "Platform/UI/Export.h"
#include "Platform/UI/Geometry.h"
#include "Platform/UI/Testing/ApplicationScope.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace platform::ui {
class BarButtonItem;
class NavigationController;
class View;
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
    // Throws std::logic_error for a view that is not a control, outside the window or hidden.
    void tap(View& view);
    // What tapping the item does (BarButtonItem::trigger).
    void tap(BarButtonItem& item);
    // Pops the top-most shown navigation controller, animated; throws std::logic_error without one.
    void back();

    // Drains the main queue, advances the clock to each pending animation or transition end and drains
    // again, until nothing is pending. Throws std::runtime_error when an end lies beyond `limit` from
    // now or after 1,000 rounds.
    void settle(Seconds limit = Seconds{30});
    // Advances the clock by `by`, then drains the main queue.
    void advance(Seconds by);

    std::string dump() const;

private:
    // Every view, in query order.
    std::vector<std::shared_ptr<View>> views() const;
    std::shared_ptr<NavigationController> shownNavigationController() const;

    ApplicationScope& scope_;
};

}  // namespace platform::ui::testing
