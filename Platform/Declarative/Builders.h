// Free functions that build elements. Stack and group children are Elements or std::vector<Element>s (rows
// from forEach), in any mix.
//
// Thread safety: values; any thread.
#pragma once

#include "Platform/Declarative/AnyValue.h"
#include "Platform/Declarative/Element.h"
#include "Platform/Declarative/ElementSpecs.h"
#include "Platform/Declarative/Export.h"

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace platform::declarative {

namespace internal {

inline void appendChildren(std::vector<Element>& into, Element child) { into.push_back(std::move(child)); }

inline void appendChildren(std::vector<Element>& into, std::vector<Element> children) {
    for (Element& child : children) {
        into.push_back(std::move(child));
    }
}

template <class T>
size_t childCount(const T&) {
    return 1;
}
inline size_t childCount(const std::vector<Element>& children) { return children.size(); }

template <class... C>
std::vector<Element> collectChildren(C&&... children) {
    std::vector<Element> collected;
    // One allocation for all the children, not one per growth step.
    collected.reserve((size_t(0) + ... + childCount(children)));
    (appendChildren(collected, std::forward<C>(children)), ...);
    return collected;
}

}  // namespace internal

PLATFORM_DECLARATIVE_EXPORT Element stack(ElementKind kind, StackSpec spec, std::vector<Element> children);
PLATFORM_DECLARATIVE_EXPORT Element group(std::vector<Element> children);

template <class... C>
Element vstack(StackSpec spec, C&&... children) {
    return stack(ElementKind::vstack, spec, internal::collectChildren(std::forward<C>(children)...));
}
template <class... C>
Element hstack(StackSpec spec, C&&... children) {
    return stack(ElementKind::hstack, spec, internal::collectChildren(std::forward<C>(children)...));
}
template <class... C>
Element zstack(Alignment alignment, C&&... children) {
    return stack(ElementKind::zstack, StackSpec{alignment, std::nullopt},
                 internal::collectChildren(std::forward<C>(children)...));
}
// Children without a layout of their own: whatever contains the group lays them out.
template <class... C>
Element group(C&&... children) {
    return group(internal::collectChildren(std::forward<C>(children)...));
}

PLATFORM_DECLARATIVE_EXPORT Element empty();
PLATFORM_DECLARATIVE_EXPORT Element scrollView(ScrollSpec spec, Element content);
PLATFORM_DECLARATIVE_EXPORT Element text(std::string verbatim);
PLATFORM_DECLARATIVE_EXPORT Element image(ui::Image image);
// A text with runs of their own colour and font; the driver and finders read its joined text.
PLATFORM_DECLARATIVE_EXPORT Element text(ui::AttributedString attributed);
// An image loaded from `urlText` by the environment's image loader when it mounts; `placeholder` shows until it
// has loaded and after a failure. A text that is no http(s) URL fails without a request.
PLATFORM_DECLARATIVE_EXPORT Element remoteImage(std::string urlText, ui::RemoteImageOptions options = {},
                                                bool showsActivityIndicator = false, Element placeholder = empty());
PLATFORM_DECLARATIVE_EXPORT Element spacer(std::optional<double> minLength = {});
PLATFORM_DECLARATIVE_EXPORT Element divider();
PLATFORM_DECLARATIVE_EXPORT Element rectangle();
// The largest circle that fits the frame, centred.
PLATFORM_DECLARATIVE_EXPORT Element circle();
PLATFORM_DECLARATIVE_EXPORT Element roundedRectangle(double cornerRadius, CornerStyle style = CornerStyle::circular);
// A rectangle that rounds only `corners`.
PLATFORM_DECLARATIVE_EXPORT Element roundedCorners(double radius, ui::RectCorners corners);
PLATFORM_DECLARATIVE_EXPORT Element button(std::function<void()> action, Element label,
                                           ButtonRole role = ButtonRole::none);
// A button labelled with a verbatim text.
PLATFORM_DECLARATIVE_EXPORT Element button(std::string title, std::function<void()> action,
                                           ButtonRole role = ButtonRole::none);

// A component value, type-erased (the Parts' type-erased view): the host asks it for its body.
PLATFORM_DECLARATIVE_EXPORT Element component(std::shared_ptr<const Component> component);
template <class C, class... A>
Element component(A&&... arguments) {
    return component(std::shared_ptr<const Component>(std::make_shared<const C>(std::forward<A>(arguments)...)));
}

// One row per item; key(item) becomes the row's explicit id, so state and lifecycle events follow the item.
template <class Range, class KeyFn, class RowFn>
std::vector<Element> forEach(const Range& items, KeyFn key, RowFn row) {
    std::vector<Element> rows;
    for (const auto& item : items) {
        rows.push_back(Element(row(item)).id(AnyValue(key(item))));
    }
    return rows;
}
// One row per index, identified by the index.
PLATFORM_DECLARATIVE_EXPORT std::vector<Element> forEachIndex(size_t count, const std::function<Element(size_t)>& row);

}  // namespace platform::declarative
