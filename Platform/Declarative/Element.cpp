/*
 * Turns chained calls on an Element, such as padding or font, into typed modifier values kept in
 * that element's own list; nothing is measured, drawn or called back here. The setters come in
 * pairs: the lvalue form builds the modifier and passes it to add, and the rvalue form runs the
 * lvalue form and casts the result back, so a chain on a temporary can end in a move. The list is
 * read back through modifiers(). The AnimationSpec functions at the end build plain values, which
 * animation() stores with the value it is given.
 */
#include "Platform/Declarative/Element.h"

#include "Platform/Declarative/Builders.h"
#include "Platform/Declarative/ElementPayload.h"
#include "Platform/Declarative/Internal/ElementAccess.h"
#include "Platform/Declarative/Modifiers.h"

#include <utility>

namespace platform::declarative {

// The special members are defaulted here rather than written by hand, so a new field is copied and
// moved without a change in this file.
Element::Element() = default;
Element::Element(const Element& other) = default;
// With noexcept, containers such as std::vector move elements when they grow; without it they
// would fall back to copying them.
Element::Element(Element&& other) noexcept = default;
Element& Element::operator=(const Element& other) = default;
Element& Element::operator=(Element&& other) noexcept = default;
Element::~Element() = default;

namespace internal {

// One shared empty payload, built on the first call and alive until the program ends. Returning a
// reference to it is therefore valid, and callers get the same object each time.
const ElementPayload& noPayload() {
    static const ElementPayload none;
    return none;
}

// Starts from a default element and copies just the kind, the payload and the modifiers. Any other
// field of Element keeps its default value, so a field added later is left out of the shell unless
// it is copied here too.
Element ElementAccess::shell(const Element& element) {
    Element copy;
    copy.kind_ = element.kind_;
    copy.payload_ = element.payload_;
    copy.modifiers_ = element.modifiers_;
    return copy;
}

}  // namespace internal

// A view into the element's own storage, not a copy. Don't hold it across a setter call, an
// assignment to the element or the element's destruction.
std::span<const Modifier> Element::modifiers() const { return {modifiers_.data(), modifiers_.size()}; }

// Every setter below ends here. It returns the element itself, so the lvalue setters can be
// chained without copying it.
Element& Element::add(Modifier&& modifier) {
    modifiers_.add(std::move(modifier));
    return *this;
}

// Padding carries edges, a length and insets, and the three overloads fill it differently:
// padding(8) stores all edges, 8 and no insets, while padding(insets) stores all edges, no length
// and the insets. A missing length stays nullopt here; no default number is put in.
Element& Element::padding(std::optional<double> length) & { return add(Padding{ui::Edges::all, length, std::nullopt}); }
// Inside an rvalue method *this is still an lvalue, so this call picks the & overload and does not
// recurse. The result refers to the same element, not a new one: store it in an Element, since a
// reference to a temporary dangles once the full expression ends.
Element&& Element::padding(std::optional<double> length) && { return std::move(padding(std::move(length))); }
Element& Element::padding(ui::Edges edges, std::optional<double> length) & {
    return add(Padding{edges, length, std::nullopt});
}
Element&& Element::padding(ui::Edges edges, std::optional<double> length) && {
    return std::move(padding(std::move(edges), std::move(length)));
}
Element& Element::padding(ui::EdgeInsets insets) & { return add(Padding{ui::Edges::all, std::nullopt, insets}); }
Element&& Element::padding(ui::EdgeInsets insets) && { return std::move(padding(std::move(insets))); }
Element& Element::frame(FrameSpec spec) & { return add(Frame{std::move(spec)}); }
Element&& Element::frame(FrameSpec spec) && { return std::move(frame(std::move(spec))); }
Element& Element::offset(double x, double y) & { return add(Offset{x, y}); }
Element&& Element::offset(double x, double y) && { return std::move(offset(std::move(x), std::move(y))); }
Element& Element::aspectRatio(std::optional<double> ratio, ContentMode mode) & { return add(AspectRatio{ratio, mode}); }
Element&& Element::aspectRatio(std::optional<double> ratio, ContentMode mode) && {
    return std::move(aspectRatio(std::move(ratio), std::move(mode)));
}
Element& Element::fixedSize(bool horizontal, bool vertical) & { return add(FixedSize{horizontal, vertical}); }
Element&& Element::fixedSize(bool horizontal, bool vertical) && { return std::move(fixedSize(horizontal, vertical)); }
Element& Element::rotationEffect(double degrees) & { return add(Rotation{degrees}); }
Element&& Element::rotationEffect(double degrees) && { return std::move(rotationEffect(degrees)); }
// Both bounds are stored as given, with no clamping or ordering at this point.
Element& Element::trim(double from, double to) & { return add(Trim{from, to}); }
Element&& Element::trim(double from, double to) && { return std::move(trim(from, to)); }
Element& Element::italic() & { return add(Italic{}); }
Element&& Element::italic() && { return std::move(italic()); }
Element& Element::ignoresSafeArea(ui::Edges edges) & { return add(IgnoresSafeArea{edges}); }
Element&& Element::ignoresSafeArea(ui::Edges edges) && { return std::move(ignoresSafeArea(std::move(edges))); }
// The content is a whole element held by value inside the modifier, so it brings its own modifiers
// with it. The colour overload below stores a BackgroundColor instead, with no nested element.
Element& Element::background(Element content, Alignment alignment) & {
    return add(Background{std::move(content), alignment});
}
Element&& Element::background(Element content, Alignment alignment) && {
    return std::move(background(std::move(content), std::move(alignment)));
}
Element& Element::background(ui::Color color, ui::Edges ignoresSafeAreaEdges) & {
    return add(BackgroundColor{color, ignoresSafeAreaEdges});
}
Element&& Element::background(ui::Color color, ui::Edges ignoresSafeAreaEdges) && {
    return std::move(background(std::move(color), std::move(ignoresSafeAreaEdges)));
}
Element& Element::overlay(Element content, Alignment alignment) & {
    return add(Overlay{std::move(content), alignment});
}
Element&& Element::overlay(Element content, Alignment alignment) && {
    return std::move(overlay(std::move(content), std::move(alignment)));
}
Element& Element::opacity(double value) & { return add(Opacity{value}); }
Element&& Element::opacity(double value) && { return std::move(opacity(std::move(value))); }
Element& Element::foregroundColor(ui::Color color) & { return add(ForegroundColor{color}); }
Element&& Element::foregroundColor(ui::Color color) && { return std::move(foregroundColor(std::move(color))); }
Element& Element::clipShape(Element shape, bool antialiased) & { return add(ClipShape{std::move(shape), antialiased}); }
Element&& Element::clipShape(Element shape, bool antialiased) && {
    return std::move(clipShape(std::move(shape), std::move(antialiased)));
}
// Shorthand for a clip: cornerRadius(8) adds the same modifier as clipShape(roundedRectangle(8),
// true). Code that handles ClipShape therefore covers both.
Element& Element::cornerRadius(double radius) & { return add(ClipShape{roundedRectangle(radius), true}); }
Element&& Element::cornerRadius(double radius) && { return std::move(cornerRadius(std::move(radius))); }
Element& Element::fill(ui::Color color) & { return add(Fill{color}); }
Element&& Element::fill(ui::Color color) && { return std::move(fill(std::move(color))); }
Element& Element::stroke(StrokeStyle style) & { return add(Stroke{std::move(style)}); }
Element&& Element::stroke(StrokeStyle style) && { return std::move(stroke(std::move(style))); }
Element& Element::resizable(ui::EdgeInsets capInsets, ui::ResizingMode mode) & {
    return add(Resizable{capInsets, mode});
}
Element&& Element::resizable(ui::EdgeInsets capInsets, ui::ResizingMode mode) && {
    return std::move(resizable(std::move(capInsets), std::move(mode)));
}
Element& Element::renderingMode(ui::RenderingMode mode) & { return add(ImageRenderingMode{mode}); }
Element&& Element::renderingMode(ui::RenderingMode mode) && { return std::move(renderingMode(std::move(mode))); }
Element& Element::font(ui::Font value) & { return add(TextFont{value}); }
Element&& Element::font(ui::Font value) && { return std::move(font(std::move(value))); }
// Passing nullopt still adds a LineLimit, one without a value, which differs from never calling
// this.
Element& Element::lineLimit(std::optional<int> lines) & { return add(LineLimit{lines}); }
Element&& Element::lineLimit(std::optional<int> lines) && { return std::move(lineLimit(std::move(lines))); }
Element& Element::lineSpacing(double spacing) & { return add(LineSpacing{spacing}); }
Element&& Element::lineSpacing(double spacing) && { return std::move(lineSpacing(std::move(spacing))); }
Element& Element::multilineTextAlignment(TextAlignment alignment) & { return add(MultilineTextAlignment{alignment}); }
Element&& Element::multilineTextAlignment(TextAlignment alignment) && {
    return std::move(multilineTextAlignment(std::move(alignment)));
}
// ButtonStyleChoice has a slot for a built-in style and one for a custom style. This overload
// leaves the custom pointer null.
Element& Element::buttonStyle(BuiltinButtonStyle style) & { return add(ButtonStyleChoice{style, nullptr}); }
Element&& Element::buttonStyle(BuiltinButtonStyle style) && { return std::move(buttonStyle(std::move(style))); }
// The built-in slot is set to automatic beside the custom pointer. A null pointer passed here thus
// gives the same modifier as buttonStyle(BuiltinButtonStyle::automatic).
Element& Element::buttonStyle(std::shared_ptr<const ButtonStyle> style) & {
    return add(ButtonStyleChoice{BuiltinButtonStyle::automatic, std::move(style)});
}
Element&& Element::buttonStyle(std::shared_ptr<const ButtonStyle> style) && {
    return std::move(buttonStyle(std::move(style)));
}
// disabled(false) adds a modifier too; it does not take back an earlier disabled(true).
Element& Element::disabled(bool isDisabled) & { return add(Disabled{isDisabled}); }
Element&& Element::disabled(bool isDisabled) && { return std::move(disabled(std::move(isDisabled))); }
Element& Element::accessibilityIdentifier(std::string identifier) & {
    return add(AccessibilityIdentifier{std::move(identifier)});
}
Element&& Element::accessibilityIdentifier(std::string identifier) && {
    return std::move(accessibilityIdentifier(std::move(identifier)));
}
Element& Element::accessibilityElement(ChildBehavior children) & { return add(AccessibilityElement{children}); }
Element&& Element::accessibilityElement(ChildBehavior children) && {
    return std::move(accessibilityElement(std::move(children)));
}
Element& Element::accessibilityAddTraits(ui::AccessibilityTraits traits) & {
    return add(AccessibilityAddTraits{traits});
}
Element&& Element::accessibilityAddTraits(ui::AccessibilityTraits traits) && {
    return std::move(accessibilityAddTraits(traits));
}
Element& Element::id(AnyValue identity) & { return add(ExplicitId{std::move(identity)}); }
Element&& Element::id(AnyValue identity) && { return std::move(id(std::move(identity))); }
Element& Element::animation(AnimationSpec spec, AnyValue value) & { return add(Animation{spec, std::move(value)}); }
Element&& Element::animation(AnimationSpec spec, AnyValue value) && {
    return std::move(animation(std::move(spec), std::move(value)));
}
Element& Element::onAppear(std::function<void()> action) & { return add(OnAppear{std::move(action)}); }
Element&& Element::onAppear(std::function<void()> action) && { return std::move(onAppear(std::move(action))); }
Element& Element::onDisappear(std::function<void()> action) & { return add(OnDisappear{std::move(action)}); }
Element&& Element::onDisappear(std::function<void()> action) && { return std::move(onDisappear(std::move(action))); }
// Only stores the value and the action; no comparison happens here and the action is not run.
// Whatever the action captures must stay valid for as long as the element or a copy of it may be
// used.
Element& Element::onChange(AnyValue value, std::function<void(const AnyValue& newValue)> action) & {
    return add(OnChange{std::move(value), std::move(action)});
}
Element&& Element::onChange(AnyValue value, std::function<void(const AnyValue& newValue)> action) && {
    return std::move(onChange(std::move(value), std::move(action)));
}
Element& Element::refreshable(std::function<void()> action) & { return add(Refreshable{std::move(action)}); }
Element&& Element::refreshable(std::function<void()> action) && { return std::move(refreshable(std::move(action))); }

AnimationSpec AnimationSpec::easeOut(double duration) { return {Curve::easeOut, duration}; }
AnimationSpec AnimationSpec::easeInOut(double duration) { return {Curve::easeInOut, duration}; }
AnimationSpec AnimationSpec::linear(double duration) { return {Curve::linear, duration}; }

// The response is stored twice, as the general duration and as the spring's own response:
// spring(0.5, 0.8, 0) has duration 0.5 and response 0.5. Keep the two equal when changing this.
AnimationSpec AnimationSpec::spring(double response, double dampingFraction, double blendDuration) {
    AnimationSpec spec{Curve::spring, response};
    spec.response = response;
    spec.dampingFraction = dampingFraction;
    spec.blendDuration = blendDuration;
    return spec;
}

// Works on a copy, so the result must be used. The speed is replaced, not multiplied:
// atSpeed(2).atSpeed(3) ends with 3, and the stored duration is unchanged.
AnimationSpec AnimationSpec::atSpeed(double speed) const {
    AnimationSpec faster = *this;
    faster.speed = speed;
    return faster;
}

// Also returns a changed copy and keeps the other settings:
// linear(1).atSpeed(2).repeatingForever(false) is still linear with duration 1 and speed 2, now
// repeating without reversing.
AnimationSpec AnimationSpec::repeatingForever(bool reverses) const {
    AnimationSpec repeating = *this;
    repeating.repeatForever = true;
    repeating.autoreverses = reverses;
    return repeating;
}

}  // namespace platform::declarative
