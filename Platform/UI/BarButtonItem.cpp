/*
 * Makes an item from a title, an image or a system item, and runs its stored closure on a tap.
 */
#include "Platform/UI/BarButtonItem.h"

#include "Platform/Dispatch/QueueAssertion.h"

namespace platform::ui {

BarButtonItem::BarButtonItem(std::string title, BarButtonStyle style, std::function<void()> action)
    : title(std::move(title)), style(style), action_(std::move(action)) {}

BarButtonItem::BarButtonItem(std::optional<Image> image, BarButtonStyle style, std::function<void()> action)
    : image(std::move(image)), style(style), action_(std::move(action)) {}

BarButtonItem::BarButtonItem(SystemItem item, std::function<void()> action)
    : systemItem(item),
      style(item == SystemItem::done ? BarButtonStyle::done : BarButtonStyle::plain),
      action_(std::move(action)) {}

void BarButtonItem::trigger() {
    DISPATCH_ASSERT_MAIN_THREAD();
    // Calling an empty std::function throws, so an item without an action ignores the tap.
    if (isEnabled && action_) action_();
}

}  // namespace platform::ui
