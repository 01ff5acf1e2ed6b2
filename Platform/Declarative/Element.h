// One node of a declarative tree: a kind, its payload, its children and its modifiers in declaration order.
// A value: copying copies the subtree (payloads, which never change, are shared, and so is the list of
// modifiers: a copy never sees a later add to another). Bodies build elements with the functions of Builders.h and
// chain modifiers on them; the host expands components and keeps the result.
//
// Modifiers are listed in declaration order: the first wraps the content innermost. The payload and modifier
// types (ElementPayload.h, Modifiers.h) are kept out of this header; code that reads them includes those.
//
// Thread safety: values; any thread. Hosts read them on the main thread.
#pragma once

#include "Platform/Declarative/AnyValue.h"
#include "Platform/Declarative/ElementSpecs.h"
#include "Platform/Declarative/Export.h"
#include "Platform/Declarative/InputValues.h"
#include "Platform/Declarative/Internal/ModifierList.h"
#include "Platform/Declarative/ModifierValues.h"
#include "Platform/Declarative/ScreenValues.h"
#include "Platform/Declarative/PresentationValues.h"
#include "Platform/Declarative/State.h"
#include "Platform/UI/Accessibility.h"
#include "Platform/UI/Color.h"
#include "Platform/UI/Font.h"
#include "Platform/UI/Geometry.h"
#include "Platform/UI/Image.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace platform::declarative {

class ButtonStyle;
struct ElementPayload;
struct Modifier;
struct ToolbarItem;
class TaskCancellation;

namespace internal {
struct ElementAccess;
}

class PLATFORM_DECLARATIVE_EXPORT Element {
public:
    // The empty element: draws nothing and takes no space.
    Element();
    Element(const Element& other);
    Element(Element&& other) noexcept;
    Element& operator=(const Element& other);
    Element& operator=(Element&& other) noexcept;
    ~Element();

    ElementKind kind() const { return kind_; }
    bool isEmpty() const { return kind_ == ElementKind::empty; }

    // The payload of the element's kind (ElementPayload.h). REQUIRES: the payload holds an S.
    template <class S>
    const S& spec() const;

    const std::vector<Element>& children() const { return children_; }
    std::span<const Modifier> modifiers() const;
    // The last-declared modifier of type M, or null (Modifiers.h).
    template <class M>
    const M* modifier() const;
    // Every modifier of type M, in declaration order (Modifiers.h).
    template <class M>
    std::vector<const M*> modifiersOf() const;

    // Each modifier exists in place (&) and for chaining on temporaries (&&); each appends one Modifier.
    // layout
    Element& padding(std::optional<double> length = {}) &;
    Element&& padding(std::optional<double> length = {}) &&;
    Element& padding(ui::Edges edges, std::optional<double> length = {}) &;
    Element&& padding(ui::Edges edges, std::optional<double> length = {}) &&;
    Element& padding(ui::EdgeInsets insets) &;
    Element&& padding(ui::EdgeInsets insets) &&;
    Element& frame(FrameSpec spec) &;
    Element&& frame(FrameSpec spec) &&;
    Element& offset(double x, double y) &;
    Element&& offset(double x, double y) &&;
    Element& aspectRatio(std::optional<double> ratio, ContentMode mode) &;
    Element&& aspectRatio(std::optional<double> ratio, ContentMode mode) &&;
    Element& fixedSize(bool horizontal = true, bool vertical = true) &;
    Element&& fixedSize(bool horizontal = true, bool vertical = true) &&;
    Element& ignoresSafeArea(ui::Edges edges = ui::Edges::all) &;
    Element&& ignoresSafeArea(ui::Edges edges = ui::Edges::all) &&;
    // drawing
    Element& background(Element content, Alignment alignment = Alignment::center) &;
    Element&& background(Element content, Alignment alignment = Alignment::center) &&;
    Element& background(ui::Color color, ui::Edges ignoresSafeAreaEdges = ui::Edges::none) &;
    Element&& background(ui::Color color, ui::Edges ignoresSafeAreaEdges = ui::Edges::none) &&;
    Element& overlay(Element content, Alignment alignment = Alignment::center) &;
    Element&& overlay(Element content, Alignment alignment = Alignment::center) &&;
    Element& opacity(double value) &;
    Element&& opacity(double value) &&;
    Element& foregroundColor(ui::Color color) &;
    Element&& foregroundColor(ui::Color color) &&;
    Element& clipShape(Element shape, bool antialiased = true) &;
    Element&& clipShape(Element shape, bool antialiased = true) &&;
    Element& rotationEffect(double degrees) &;
    Element&& rotationEffect(double degrees) &&;
    Element& cornerRadius(double radius) &;
    Element&& cornerRadius(double radius) &&;
    // shapes
    Element& fill(ui::Color color) &;
    Element&& fill(ui::Color color) &&;
    Element& trim(double from, double to) &;
    Element&& trim(double from, double to) &&;
    Element& stroke(StrokeStyle style) &;
    Element&& stroke(StrokeStyle style) &&;
    // images
    Element& resizable(ui::EdgeInsets capInsets = {}, ui::ResizingMode mode = ui::ResizingMode::stretch) &;
    Element&& resizable(ui::EdgeInsets capInsets = {}, ui::ResizingMode mode = ui::ResizingMode::stretch) &&;
    Element& renderingMode(ui::RenderingMode mode) &;
    Element&& renderingMode(ui::RenderingMode mode) &&;
    // text (inherited by descendant texts)
    Element& font(ui::Font value) &;
    Element&& font(ui::Font value) &&;
    Element& italic() &;
    Element&& italic() &&;
    Element& lineLimit(std::optional<int> lines) &;
    Element&& lineLimit(std::optional<int> lines) &&;
    Element& lineSpacing(double spacing) &;
    Element&& lineSpacing(double spacing) &&;
    Element& multilineTextAlignment(TextAlignment alignment) &;
    Element&& multilineTextAlignment(TextAlignment alignment) &&;
    // controls (inherited by descendant buttons)
    Element& buttonStyle(BuiltinButtonStyle style) &;
    Element&& buttonStyle(BuiltinButtonStyle style) &&;
    Element& buttonStyle(std::shared_ptr<const ButtonStyle> style) &;
    Element&& buttonStyle(std::shared_ptr<const ButtonStyle> style) &&;
    Element& disabled(bool isDisabled) &;
    Element&& disabled(bool isDisabled) &&;
    // accessibility
    Element& accessibilityIdentifier(std::string identifier) &;
    Element&& accessibilityIdentifier(std::string identifier) &&;
    Element& accessibilityElement(ChildBehavior children) &;
    Element&& accessibilityElement(ChildBehavior children) &&;
    Element& accessibilityAddTraits(ui::AccessibilityTraits traits) &;
    Element&& accessibilityAddTraits(ui::AccessibilityTraits traits) &&;
    // identity (a new value is a new identity: its state starts again), recorded animation, lifecycle
    Element& id(AnyValue identity) &;
    Element&& id(AnyValue identity) &&;
    Element& animation(AnimationSpec spec, AnyValue value) &;
    Element&& animation(AnimationSpec spec, AnyValue value) &&;
    Element& onAppear(std::function<void()> action) &;
    Element&& onAppear(std::function<void()> action) &&;
    Element& onDisappear(std::function<void()> action) &;
    Element&& onDisappear(std::function<void()> action) &&;
    Element& onChange(AnyValue value, std::function<void(const AnyValue& newValue)> action) &;
    Element&& onChange(AnyValue value, std::function<void(const AnyValue& newValue)> action) &&;
    // the action must return at once; the driver's pullToRefresh runs the nearest one
    Element& refreshable(std::function<void()> action) &;
    Element&& refreshable(std::function<void()> action) &&;

    // lists (read by the enclosing list; Lists.h)
    Element& listStyle(ListStyle style) &;
    Element&& listStyle(ListStyle style) &&;
    Element& listRowInsets(std::optional<ui::EdgeInsets> insets) &;
    Element&& listRowInsets(std::optional<ui::EdgeInsets> insets) &&;
    Element& listRowBackground(Element content) &;
    Element&& listRowBackground(Element content) &&;
    Element& listRowSeparator(Visibility visibility, VerticalEdges edges = VerticalEdges::all) &;
    Element&& listRowSeparator(Visibility visibility, VerticalEdges edges = VerticalEdges::all) &&;
    Element& scrollContentBackground(Visibility visibility) &;
    Element&& scrollContentBackground(Visibility visibility) &&;
    Element& defaultMinListRowHeight(double height) &;
    Element&& defaultMinListRowHeight(double height) &&;
    Element& badge(int count) &;
    Element&& badge(int count) &&;
    // effects (Effects.h)
    Element& shadow(ui::Color color, double radius, double x = 0, double y = 0) &;
    Element&& shadow(ui::Color color, double radius, double x = 0, double y = 0) &&;
    Element& zIndex(double value) &;
    Element&& zIndex(double value) &&;
    // navigation chrome, read by the enclosing navigation stack (Navigation.h); context menu (Controls.h)
    Element& navigationTitle(std::string title, TitleDisplayMode mode = TitleDisplayMode::automatic) &;
    Element&& navigationTitle(std::string title, TitleDisplayMode mode = TitleDisplayMode::automatic) &&;
    Element& toolbar(std::vector<ToolbarItem> items) &;
    Element&& toolbar(std::vector<ToolbarItem> items) &&;
    Element& contextMenu(std::vector<Element> items) &;
    Element&& contextMenu(std::vector<Element> items) &&;
    // a task bound to the element's time on screen (Task.h): posted after it appears, cancelled when it leaves
    Element& task(std::function<void()> start, TaskPriority priority = TaskPriority::inherited) &;
    Element&& task(std::function<void()> start, TaskPriority priority = TaskPriority::inherited) &&;
    Element& task(std::function<void(const TaskCancellation&)> start,
                  TaskPriority priority = TaskPriority::inherited) &;
    Element&& task(std::function<void(const TaskCancellation&)> start,
                   TaskPriority priority = TaskPriority::inherited) &&;
    // preferences (PreferenceKey.h defines these)
    template <class K>
    Element& preference(typename K::Value value) &;
    template <class K>
    Element&& preference(typename K::Value value) &&;
    template <class K>
    Element& onPreferenceChange(std::function<void(const typename K::Value&)> action) &;
    template <class K>
    Element&& onPreferenceChange(std::function<void(const typename K::Value&)> action) &&;
    // presentations (Host.h): each opens when its flag turns true; any close sets the flag back to false.
    // A sheet's onDismiss runs once after it closes (or is refused); an alert or dialog closes before the
    // chosen button's action runs.
    Element& sheet(Binding<bool> isPresented, std::function<void()> onDismiss, std::function<Element()> content) &;
    Element&& sheet(Binding<bool> isPresented, std::function<void()> onDismiss,
                    std::function<Element()> content) &&;
    // A sheet shown while `item` holds a value, its content made from that value; any close clears the item.
    template <class T>
    Element& sheet(Binding<std::optional<T>> item, std::function<void()> onDismiss,
                   std::function<Element(const T&)> content) & {
        Binding<bool> isPresented([item] { return item.get().has_value(); },
                                  [item](bool shown) {
                                      if (!shown) {
                                          item.set(std::nullopt);
                                      }
                                  });
        return sheet(std::move(isPresented), std::move(onDismiss), [item, content = std::move(content)] {
            const std::optional<T> value = item.get();
            return value ? content(*value) : Element();
        });
    }
    template <class T>
    Element&& sheet(Binding<std::optional<T>> item, std::function<void()> onDismiss,
                    std::function<Element(const T&)> content) && {
        return std::move(sheet(std::move(item), std::move(onDismiss), std::move(content)));
    }
    // On a sheet's content: the heights the sheet may rest at (none declared: large only).
    Element& presentationDetents(std::vector<Detent> detents) &;
    Element&& presentationDetents(std::vector<Detent> detents) &&;
    Element& alert(std::string title, Binding<bool> isPresented, std::function<std::vector<Element>()> actions,
                   std::function<Element()> message = {}) &;
    Element&& alert(std::string title, Binding<bool> isPresented, std::function<std::vector<Element>()> actions,
                    std::function<Element()> message = {}) &&;
    Element& confirmationDialog(std::string title, Binding<bool> isPresented, TitleVisibility titleVisibility,
                                std::function<std::vector<Element>()> actions,
                                std::function<Element()> message = {}) &;
    Element&& confirmationDialog(std::string title, Binding<bool> isPresented, TitleVisibility titleVisibility,
                                 std::function<std::vector<Element>()> actions,
                                 std::function<Element()> message = {}) &&;
    // list rows and input
    Element& swipeActions(HorizontalEdge edge, bool allowsFullSwipe, std::vector<Element> buttons) &;
    Element&& swipeActions(HorizontalEdge edge, bool allowsFullSwipe, std::vector<Element> buttons) &&;
    Element& searchable(Binding<std::string> text, SearchPlacement placement, std::string prompt) &;
    Element&& searchable(Binding<std::string> text, SearchPlacement placement, std::string prompt) &&;
    Element& onSubmit(std::function<void()> action) &;
    Element&& onSubmit(std::function<void()> action) &&;
    Element& textFieldStyle(TextFieldStyle style) &;
    Element&& textFieldStyle(TextFieldStyle style) &&;
    Element& keyboardType(KeyboardType type) &;
    Element&& keyboardType(KeyboardType type) &&;
    Element& autocorrectionDisabled(bool isDisabled = true) &;
    Element&& autocorrectionDisabled(bool isDisabled = true) &&;
    Element& textInputAutocapitalization(Autocapitalization autocapitalization) &;
    Element&& textInputAutocapitalization(Autocapitalization autocapitalization) &&;
    Element& blockingDrag(double minimumDistance = 0) &;
    Element&& blockingDrag(double minimumDistance = 0) &&;
    // pure data
    Element& tint(ui::Color color) &;
    Element&& tint(ui::Color color) &&;
    Element& contentShape(Element shape) &;
    Element&& contentShape(Element shape) &&;
    Element& textCase(std::optional<TextCase> textCase) &;
    Element&& textCase(std::optional<TextCase> textCase) &&;
    Element& textSelection(bool isEnabled) &;
    Element&& textSelection(bool isEnabled) &&;
    Element& accessibilityHidden(bool isHidden = true) &;
    Element&& accessibilityHidden(bool isHidden = true) &&;
    Element& accessibilityLabel(std::string label) &;
    Element&& accessibilityLabel(std::string label) &&;

private:
    friend struct internal::ElementAccess;

    Element& add(Modifier&& modifier);

    ElementKind kind_ = ElementKind::empty;
    // Set by the host on the elements of its tree (ElementAccess): the slot of the element's record in the
    // host's table of tracked identities (0: untracked), and the sibling index of child 0 (a lazy container
    // holds only the children it built; the index segments of the rest follow from it).
    uint32_t trackedSlot_ = 0;
    uint32_t firstChildIndex_ = 0;
    std::shared_ptr<const ElementPayload> payload_;
    std::vector<Element> children_;
    // Shared with copies; appended in place while it is this element's alone (ModifierList.h).
    internal::ModifierList modifiers_;
};

}  // namespace platform::declarative
