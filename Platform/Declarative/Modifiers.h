// One plain struct per modifier, gathered in the Modifier variant. A renderer applies them inside-out in
// declaration order; the driver resolves styles from them and the dump prints them in order. Kept out of
// Element.h: include this header only where modifiers are read.
//
// Contents of backgrounds, overlays and clip shapes are data: the host does not expand them.
//
// Thread safety: values; any thread.
#pragma once

#include "Platform/Declarative/AnyValue.h"
#include "Platform/Declarative/DataModifiers.h"
#include "Platform/Declarative/Element.h"
#include "Platform/Declarative/InputModifiers.h"
#include "Platform/Declarative/ModifierValues.h"
// navigation, lists, controls, effects, tasks and preferences
#include "Platform/Declarative/Controls.h"
#include "Platform/Declarative/Effects.h"
#include "Platform/Declarative/Lists.h"
#include "Platform/Declarative/Navigation.h"
#include "Platform/Declarative/PreferenceModifiers.h"
#include "Platform/Declarative/Task.h"
#include "Platform/Declarative/PresentationModifiers.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <variant>
#include <vector>

namespace platform::declarative {

// `insets` when given explicitly; else `length` (none: the platform default) on `edges`.
struct Padding {
    ui::Edges edges = ui::Edges::all;
    std::optional<double> length{};
    std::optional<ui::EdgeInsets> insets{};
};
struct Frame {
    FrameSpec spec{};
};
struct Offset {
    double x = 0, y = 0;
};
struct AspectRatio {
    std::optional<double> ratio{};
    ContentMode mode = ContentMode::fit;
};
struct IgnoresSafeArea {
    ui::Edges edges = ui::Edges::all;
};
struct Background {
    Element content{};
    Alignment alignment{};
};
struct BackgroundColor {
    ui::Color color;
    ui::Edges ignoresSafeAreaEdges = ui::Edges::none;
};
struct Overlay {
    Element content{};
    Alignment alignment{};
};
struct Opacity {
    double value = 1;
};
struct ForegroundColor {
    ui::Color color;
};
struct ClipShape {
    Element shape{};
    bool antialiased = true;
};
struct Fill {
    ui::Color color;
};
struct Stroke {
    StrokeStyle style{};
};
// Draws only the part of a shape's outline from `from` to `to` (fractions of its length).
struct Trim {
    double from = 0, to = 1;
};
struct Rotation {
    double degrees = 0;
};
// Takes the content's ideal size on the axes marked, whatever its container offers.
struct FixedSize {
    bool horizontal = true, vertical = true;
};
// Sets inherited texts in italics.
struct Italic {};
struct Resizable {
    ui::EdgeInsets capInsets{};
    ui::ResizingMode mode = ui::ResizingMode::stretch;
};
struct ImageRenderingMode {
    ui::RenderingMode mode = ui::RenderingMode::automatic;
};
struct TextFont {
    ui::Font font;
};
struct LineLimit {
    std::optional<int> lines{};
};
struct LineSpacing {
    double spacing = 0;
};
struct MultilineTextAlignment {
    TextAlignment alignment = TextAlignment::leading;
};
// A custom style when `custom` is set, else the built-in one.
struct ButtonStyleChoice {
    BuiltinButtonStyle builtin = BuiltinButtonStyle::automatic;
    std::shared_ptr<const ButtonStyle> custom{};
};
struct Disabled {
    bool isDisabled = true;
};
struct AccessibilityIdentifier {
    std::string identifier{};
};
struct AccessibilityElement {
    ChildBehavior children = ChildBehavior::ignore;
};
// Traits added to the element's own for assistive technology (a header).
struct AccessibilityAddTraits {
    ui::AccessibilityTraits traits = ui::AccessibilityTraits::none;
};
struct ExplicitId {
    AnyValue identity{};
};
struct Animation {
    AnimationSpec spec{};
    AnyValue value{};
};
struct OnAppear {
    std::function<void()> action;
};
struct OnDisappear {
    std::function<void()> action;
};
struct OnChange {
    AnyValue value{};
    std::function<void(const AnyValue& newValue)> action;
};
struct Refreshable {
    std::function<void()> action;
};

struct Modifier
    : std::variant<Padding, Frame, Offset, AspectRatio, IgnoresSafeArea, Background, BackgroundColor, Overlay, Opacity,
                   ForegroundColor, ClipShape, Fill, Stroke, Resizable, ImageRenderingMode, TextFont, LineLimit,
                   LineSpacing, MultilineTextAlignment, ButtonStyleChoice, Disabled, AccessibilityIdentifier,
                   AccessibilityElement, ExplicitId, Animation, OnAppear, OnDisappear, OnChange, Refreshable,
                   Trim, Rotation, FixedSize, Italic,
                   AccessibilityAddTraits,
                   // navigation, lists, controls, effects, tasks and preferences
                   ListStyleChoice, ListRowInsets, ListRowBackground, ListRowSeparator, ScrollContentBackground, Badge,
                   DefaultMinListRowHeight, Shadow, ZIndex, NavigationTitle, Toolbar, ContextMenu, Task, Preference,
                   OnPreferenceChange,
                   // presentations, input and pure data
                   Sheet, PresentationDetents, Alert, ConfirmationDialog, SwipeActions, Searchable, OnSubmit,
                   TextFieldStyleChoice, KeyboardTypeChoice, AutocorrectionDisabled, TextInputAutocapitalization,
                   BlockingDrag, Tint, ContentShape, TextCaseChoice, TextSelection, AccessibilityHidden,
                   AccessibilityLabel> {
    using variant::variant;
};

template <class M>
const M* Element::modifier() const {
    const Modifier* all = modifiers_.data();
    for (std::size_t index = modifiers_.size(); index > 0; --index) {
        if (const M* found = std::get_if<M>(&all[index - 1])) {
            return found;
        }
    }
    return nullptr;
}

template <class M>
std::vector<const M*> Element::modifiersOf() const {
    std::vector<const M*> found;
    for (const Modifier& modifier : std::span<const Modifier>(modifiers_.data(), modifiers_.size())) {
        if (const M* match = std::get_if<M>(&modifier)) {
            found.push_back(match);
        }
    }
    return found;
}

}  // namespace platform::declarative
