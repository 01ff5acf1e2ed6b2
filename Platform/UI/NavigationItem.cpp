/*
 * Presents the first entry of each button list as a single item. Nothing is stored separately, so
 * the getters also reflect direct edits of the lists.
 */
#include "Platform/UI/NavigationItem.h"

#include "Platform/Dispatch/QueueAssertion.h"

namespace platform::ui {

namespace {

// Turns [a, b] into [c] when given c; null leaves the list empty instead of holding a null entry.
void replace(std::vector<std::shared_ptr<BarButtonItem>>& items, std::shared_ptr<BarButtonItem> item) {
    DISPATCH_ASSERT_MAIN_THREAD();
    items.clear();
    if (item) items.push_back(std::move(item));
}

}  // namespace

std::shared_ptr<BarButtonItem> NavigationItem::leftBarButtonItem() const {
    return leftBarButtonItems.empty() ? nullptr : leftBarButtonItems.front();
}

void NavigationItem::setLeftBarButtonItem(std::shared_ptr<BarButtonItem> item) {
    replace(leftBarButtonItems, std::move(item));
}

std::shared_ptr<BarButtonItem> NavigationItem::rightBarButtonItem() const {
    return rightBarButtonItems.empty() ? nullptr : rightBarButtonItems.front();
}

void NavigationItem::setRightBarButtonItem(std::shared_ptr<BarButtonItem> item) {
    replace(rightBarButtonItems, std::move(item));
}

}  // namespace platform::ui
