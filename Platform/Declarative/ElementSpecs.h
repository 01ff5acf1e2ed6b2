// The kinds of declarative elements and the payload each kind carries (a stack's alignment and spacing, a
// text, an image, a shape, a button's action, a component value).
//
// Thread safety: values; any thread.
#pragma once

#include "Platform/Declarative/Export.h"
#include "Platform/UI/AttributedString.h"
#include "Platform/UI/Geometry.h"
#include "Platform/UI/Image.h"
#include "Platform/UI/ImageLoader.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <typeindex>

namespace platform::declarative {

class Component;
class Element;
class RepresentableBase;

enum class ElementKind : uint8_t {
    empty,
    group,
    component,
    vstack,
    hstack,
    zstack,
    scrollView,
    text,
    image,
    spacer,
    divider,
    shape,
    button,
    representable,
    // navigation, lists and forms, controls, geometry (Navigation.h, Lists.h, Controls.h, GeometryReader.h, Gradient.h)
    navigationStack,
    navigationLink,
    list,
    section,
    form,
    disclosureGroup,
    toggle,
    picker,
    menu,
    progressView,
    gradient,
    geometryReader,
    // text input: a text field or the text editor (TextField.h)
    textField,
    // rows made on demand (Lists.h): the host puts them in its parent's place, so no expanded tree holds one
    forEach
};

// Where content sits inside a larger frame: horizontally and vertically.
struct PLATFORM_DECLARATIVE_EXPORT Alignment {
    enum class H : uint8_t { leading, center, trailing };
    enum class V : uint8_t { top, center, bottom };
    H h = H::center;
    V v = V::center;
    bool operator==(const Alignment&) const = default;

    static const Alignment leading, center, trailing, top, bottom, topLeading, topTrailing, bottomLeading,
        bottomTrailing;
};
inline const Alignment Alignment::leading{H::leading, V::center};
inline const Alignment Alignment::center{H::center, V::center};
inline const Alignment Alignment::trailing{H::trailing, V::center};
inline const Alignment Alignment::top{H::center, V::top};
inline const Alignment Alignment::bottom{H::center, V::bottom};
inline const Alignment Alignment::topLeading{H::leading, V::top};
inline const Alignment Alignment::topTrailing{H::trailing, V::top};
inline const Alignment Alignment::bottomLeading{H::leading, V::bottom};
inline const Alignment Alignment::bottomTrailing{H::trailing, V::bottom};

// Which of a lazy container's rows the host built: slots [first, end) of `total`, of which [firstVisible,
// endVisible) are inside its visible window (the rest is overscan). A list's sections count their header,
// rows and footer as slots, in order.
struct RowWindow {
    size_t first = 0, end = 0, total = 0;
    size_t firstVisible = 0, endVisible = 0;
    bool operator==(const RowWindow&) const = default;
    bool buildsAll() const { return first == 0 && end == total; }
};

// A vertical stack uses the horizontal part of the alignment, a horizontal stack the vertical part, a
// z-stack both. No spacing means the platform's default spacing. A lazy stack that is a scroll view's
// content builds only the children in the scroll view's window (Lists.h); `window` says which (set by the
// host).
struct StackSpec {
    Alignment alignment{};
    std::optional<double> spacing{};
    bool lazy = false;
    std::optional<RowWindow> window{};
};

struct ScrollSpec {
    ui::Axis axes = ui::Axis::vertical;
    bool showsIndicators = true;
};

// A text shown verbatim; `attributed` holds its runs when it was made from an attributed string (`text`
// is then their joined text).
struct TextSpec {
    std::string text{};
    std::optional<ui::AttributedString> attributed{};
};

// An image loaded from a URL text by the host's image loader when its identity mounts. The host sets the
// phase (and the image once loaded); the placeholder shows until then and after a failure.
struct RemoteImageSpec {
    enum class Phase : uint8_t { loading, loaded, failed };
    std::string url{};
    ui::RemoteImageOptions options{};
    bool showsActivityIndicator = false;
    std::shared_ptr<const Element> placeholder{};
    Phase phase = Phase::loading;
};

// `remote` is set for remote images; `image` is then the loaded image, if any.
struct ImageSpec {
    ui::Image image{};
    std::optional<RemoteImageSpec> remote{};
};

// No minimum length means the platform's default.
struct SpacerSpec {
    std::optional<double> minLength{};
};

enum class ShapeKind : uint8_t { rectangle, roundedRectangle, roundedCorners, circle };
enum class CornerStyle : uint8_t { circular, continuous };

// roundedCorners rounds only `corners`, with `cornerSize` as the radii.
struct ShapeSpec {
    ShapeKind kind = ShapeKind::rectangle;
    ui::Size cornerSize{};
    CornerStyle style = CornerStyle::circular;
    ui::RectCorners corners = ui::RectCorners::all;
};

enum class ButtonRole : uint8_t { none, cancel, destructive };

// Child 0 of a button element is its label.
struct ButtonSpec {
    std::function<void()> action;
    ButtonRole role = ButtonRole::none;
};

// A component value; `type` is its dynamic type, part of its identity.
struct ComponentSpec {
    std::shared_ptr<const Component> component{};
    std::type_index type;
};

// An imperative view or view controller inside a tree (Representable.h).
struct RepresentableSpec {
    std::shared_ptr<RepresentableBase> representable;
};

}  // namespace platform::declarative
