// The modifiers of lists, effects, navigation chrome, context menus and tasks.
#include "Platform/Declarative/Element.h"

#include "Platform/Declarative/Modifiers.h"

#include <utility>

namespace platform::declarative {

// The pattern of every modifier here: the & overload records the value on this element and returns
// it, and the && overload forwards to it and casts the result back to an rvalue, so a chain on a
// temporary can be moved on.
Element& Element::listStyle(ListStyle style) & { return add(ListStyleChoice{style}); }
// Inside this body the object is an lvalue, so the inner call picks the & overload and does not
// recurse. The result refers to the same temporary and must be moved out before the full
// expression ends.
Element&& Element::listStyle(ListStyle style) && { return std::move(listStyle(style)); }
// An empty optional is recorded too, as a modifier without insets.
Element& Element::listRowInsets(std::optional<ui::EdgeInsets> insets) & { return add(ListRowInsets{insets}); }
Element&& Element::listRowInsets(std::optional<ui::EdgeInsets> insets) && { return std::move(listRowInsets(insets)); }
Element& Element::listRowBackground(Element content) & { return add(ListRowBackground{std::move(content)}); }
Element&& Element::listRowBackground(Element content) && { return std::move(listRowBackground(std::move(content))); }
// One call gives both edges the same visibility when edges is all, whose value 3 combines top (1)
// and bottom (2).
Element& Element::listRowSeparator(Visibility visibility, VerticalEdges edges) & {
    return add(ListRowSeparator{visibility, edges});
}
Element&& Element::listRowSeparator(Visibility visibility, VerticalEdges edges) && {
    return std::move(listRowSeparator(visibility, edges));
}
Element& Element::scrollContentBackground(Visibility visibility) & { return add(ScrollContentBackground{visibility}); }
Element&& Element::scrollContentBackground(Visibility visibility) && {
    return std::move(scrollContentBackground(visibility));
}
Element& Element::defaultMinListRowHeight(double height) & { return add(DefaultMinListRowHeight{height}); }
Element&& Element::defaultMinListRowHeight(double height) && { return std::move(defaultMinListRowHeight(height)); }
Element& Element::badge(int count) & { return add(Badge{count}); }
Element&& Element::badge(int count) && { return std::move(badge(count)); }

// The values fill ShadowSpec by position. Radius, x and y are all doubles, so reordering that
// struct would swap them without a compile error.
Element& Element::shadow(ui::Color color, double radius, double x, double y) & {
    return add(Shadow{ShadowSpec{color, radius, x, y}});
}
Element&& Element::shadow(ui::Color color, double radius, double x, double y) && {
    return std::move(shadow(color, radius, x, y));
}
Element& Element::zIndex(double value) & { return add(ZIndex{value}); }
Element&& Element::zIndex(double value) && { return std::move(zIndex(value)); }

Element& Element::navigationTitle(std::string title, TitleDisplayMode mode) & {
    return add(NavigationTitle{std::move(title), mode});
}
Element&& Element::navigationTitle(std::string title, TitleDisplayMode mode) && {
    return std::move(navigationTitle(std::move(title), mode));
}
// The whole list becomes one modifier, not one per item.
Element& Element::toolbar(std::vector<ToolbarItem> items) & { return add(Toolbar{std::move(items)}); }
Element&& Element::toolbar(std::vector<ToolbarItem> items) && { return std::move(toolbar(std::move(items))); }
Element& Element::contextMenu(std::vector<Element> items) & { return add(ContextMenu{std::move(items)}); }
Element&& Element::contextMenu(std::vector<Element> items) && { return std::move(contextMenu(std::move(items))); }

// Adapts a start that ignores cancellation to the one signature Task stores, so the host deals
// with a single form.
Element& Element::task(std::function<void()> start, TaskPriority priority) & {
    return add(Task{[start = std::move(start)](const TaskCancellation&) {
                        // Calling an empty std::function throws std::bad_function_call, so an
                        // empty start is turned into a task that does nothing.
                        if (start) {
                            start();
                        }
                    },
                    priority});
}
Element&& Element::task(std::function<void()> start, TaskPriority priority) && {
    return std::move(task(std::move(start), priority));
}
// For work that goes on after start returns and has to ask whether its element is still there. A
// lambda without parameters converts only to the signature above, and one that requires a
// TaskCancellation only to this, so callers need no cast.
Element& Element::task(std::function<void(const TaskCancellation&)> start, TaskPriority priority) & {
    return add(Task{std::move(start), priority});
}
Element&& Element::task(std::function<void(const TaskCancellation&)> start, TaskPriority priority) && {
    return std::move(task(std::move(start), priority));
}

}  // namespace platform::declarative
