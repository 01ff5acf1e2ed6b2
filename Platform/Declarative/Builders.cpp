/*
 * Turns builder arguments into elements by pairing a kind with a payload and, for containers, a
 * list of children, all through ElementAccess::make. Payloads that recur often are shared instead
 * of allocated again, which works because they never change: recent stack specs per thread, the
 * plain spacer and the rectangle for the whole process.
 */
#include "Platform/Declarative/Builders.h"

#include "Platform/Declarative/Component.h"
#include "Platform/Declarative/Internal/ElementAccess.h"

#include <array>
#include <typeindex>

namespace platform::declarative {

using internal::ElementAccess;

namespace {

// Bodies build their stacks from a handful of specs, row after row: the payloads of the last few are kept
// per thread and shared (payloads never change; the host gives a lazy stack its window in a new one).
std::shared_ptr<const ElementPayload> stackPayload(const StackSpec& spec) {
    // A windowed spec skips the cache, whose comparison below does not look at the window.
    if (spec.window) {
        return std::make_shared<const ElementPayload>(spec);
    }
    struct Kept {
        StackSpec spec;
        std::shared_ptr<const ElementPayload> payload;
    };
    constexpr size_t kKept = 8;
    // Being per thread, the cache needs no lock; a payload handed out stays alive through its
    // shared pointer after its entry is replaced.
    thread_local std::array<Kept, kKept> kept{};
    thread_local size_t next = 0;
    // A null payload marks an unused entry, whose default spec could otherwise match a real one.
    for (const Kept& entry : kept) {
        if (entry.payload != nullptr && entry.spec.alignment == spec.alignment && entry.spec.spacing == spec.spacing &&
            entry.spec.lazy == spec.lazy) {
            return entry.payload;
        }
    }
    auto payload = std::make_shared<const ElementPayload>(spec);
    kept[next] = Kept{spec, payload};
    // Replaces entries in turn, whether or not they were used lately: the ninth distinct spec
    // overwrites entry 0.
    next = (next + 1) % kKept;
    return payload;
}

}  // namespace

Element stack(ElementKind kind, StackSpec spec, std::vector<Element> children) {
    return ElementAccess::make(kind, stackPayload(spec), std::move(children));
}

Element group(std::vector<Element> children) {
    return ElementAccess::make(ElementKind::group, std::monostate{}, std::move(children));
}

Element empty() { return Element(); }

Element scrollView(ScrollSpec spec, Element content) {
    std::vector<Element> children;
    children.push_back(std::move(content));
    return ElementAccess::make(ElementKind::scrollView, spec, std::move(children));
}

Element text(std::string verbatim) { return ElementAccess::make(ElementKind::text, TextSpec{std::move(verbatim)}); }

Element image(ui::Image image) { return ElementAccess::make(ElementKind::image, ImageSpec{std::move(image)}); }

Element spacer(std::optional<double> minLength) {
    // Tests for a missing length, not zero: spacer(0.0) gets a payload of its own.
    if (!minLength) {
        // Rows are full of plain spacers: they share one payload.
        static const auto plain = std::make_shared<const ElementPayload>(SpacerSpec{});
        return ElementAccess::make(ElementKind::spacer, plain);
    }
    return ElementAccess::make(ElementKind::spacer, SpacerSpec{minLength});
}

Element divider() { return ElementAccess::make(ElementKind::divider, std::monostate{}); }

Element rectangle() {
    // Initialised once, on the first call; later rectangles on any thread share it.
    static const auto plain = std::make_shared<const ElementPayload>(ShapeSpec{});
    return ElementAccess::make(ElementKind::shape, plain);
}

Element circle() { return ElementAccess::make(ElementKind::shape, ShapeSpec{ShapeKind::circle}); }

Element roundedRectangle(double cornerRadius, CornerStyle style) {
    return ElementAccess::make(ElementKind::shape,
                               ShapeSpec{ShapeKind::roundedRectangle, {cornerRadius, cornerRadius}, style});
}

Element roundedCorners(double radius, ui::RectCorners corners) {
    return ElementAccess::make(ElementKind::shape,
                               ShapeSpec{ShapeKind::roundedCorners, {radius, radius}, CornerStyle::circular, corners});
}

Element button(std::function<void()> action, Element label, ButtonRole role) {
    // Filled by push_back because an initializer list would copy the label instead of moving it.
    std::vector<Element> children;
    children.push_back(std::move(label));
    return ElementAccess::make(ElementKind::button, ButtonSpec{std::move(action), role}, std::move(children));
}

Element button(std::string title, std::function<void()> action, ButtonRole role) {
    return button(std::move(action), text(std::move(title)), role);
}

Element component(std::shared_ptr<const Component> component) {
    // Taken before the pointer is moved into the spec, and from the object itself, so it is the
    // derived type and not Component. The pointer must not be null.
    const std::type_index type(typeid(*component));
    return ElementAccess::make(ElementKind::component, ComponentSpec{std::move(component), type});
}

Element text(ui::AttributedString attributed) {
    // The joined text is copied out first, since the next line moves the attributed string away.
    std::string joined = attributed.string();
    return ElementAccess::make(ElementKind::text, TextSpec{std::move(joined), std::move(attributed)});
}

Element remoteImage(std::string urlText, ui::RemoteImageOptions options, bool showsActivityIndicator,
                    Element placeholder) {
    // The placeholder is held by pointer, so copies of the spec share one element.
    RemoteImageSpec remote{std::move(urlText), options, showsActivityIndicator,
                           std::make_shared<const Element>(std::move(placeholder))};
    // The image itself stays default-built here; the remote part carries the URL and options.
    return ElementAccess::make(ElementKind::image, ImageSpec{ui::Image(), std::move(remote)});
}

std::vector<Element> forEachIndex(size_t count, const std::function<Element(size_t)>& row) {
    std::vector<Element> rows;
    rows.reserve(count);
    for (size_t index = 0; index < count; ++index) {
        // The id holds a size_t, and AnyValue equality includes the type, so an id made from the
        // int 2 does not match row 2. State follows the position: if an item is inserted at the
        // front, row 0 keeps the old row 0's state.
        rows.push_back(row(index).id(AnyValue(index)));
    }
    return rows;
}

}  // namespace platform::declarative
