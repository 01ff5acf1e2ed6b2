// Declarative controls beyond the button: toggles, pickers, menus, progress views and context menus.
//
// A toggle's child 0 is its label; a tap flips its binding. A picker's children are its options' labels,
// in order; the driver selects by tag. A menu's child 0 is its label, its items follow; the items are on
// the tree like any element, so a test taps an item directly. A context menu's items are data on the
// element; the driver lists them and chooses one.
//
// Thread safety: values; any thread. Bindings are read and written on the main thread.
#pragma once

#include "Platform/Declarative/AnyValue.h"
#include "Platform/Declarative/Element.h"
#include "Platform/Declarative/Export.h"
#include "Platform/Declarative/State.h"

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace platform::declarative {

struct ToggleSpec {
    Binding<bool> isOn;
};

struct PickerSpec {
    std::string title{};
    Binding<AnyValue> selection;
    std::vector<AnyValue> tags{};  // the tag of each option, in the order of the children
};

// No fraction: an indeterminate spinner.
struct ProgressSpec {
    std::optional<double> fraction{};
};

struct ContextMenu {
    std::vector<Element> items{};
};

PLATFORM_DECLARATIVE_EXPORT Element toggle(Element label, Binding<bool> isOn);
PLATFORM_DECLARATIVE_EXPORT Element menu(Element label, std::vector<Element> items);
PLATFORM_DECLARATIVE_EXPORT Element progressView(std::optional<double> fraction = {});
PLATFORM_DECLARATIVE_EXPORT Element pickerOf(std::string title, Binding<AnyValue> selection,
                                             std::vector<std::pair<AnyValue, Element>> options);

// A picker over values of T; a selection of another type leaves the binding alone.
template <class T>
Element picker(std::string title, Binding<T> selection, std::vector<std::pair<T, Element>> options) {
    Binding<AnyValue> erased([selection] { return AnyValue(selection.get()); },
                             [selection](AnyValue value) {
                                 if (const T* typed = value.get<T>()) {
                                     selection.set(*typed);
                                 }
                             });
    std::vector<std::pair<AnyValue, Element>> erasedOptions;
    for (auto& [tag, label] : options) {
        erasedOptions.emplace_back(AnyValue(tag), std::move(label));
    }
    return pickerOf(std::move(title), std::move(erased), std::move(erasedOptions));
}

}  // namespace platform::declarative
