/*
 * Implements the list-row and text-input modifiers as paired overloads. The lvalue overload packs
 * its arguments into a modifier struct and passes it to add(); the rvalue one calls the lvalue
 * overload and casts the result, so a chain on a temporary can be moved from at its end. Nothing
 * is applied or run here.
 */
#include "Platform/Declarative/Element.h"
#include "Platform/Declarative/Modifiers.h"

#include <utility>

namespace platform::declarative {

Element& Element::swipeActions(HorizontalEdge edge, bool allowsFullSwipe, std::vector<Element> buttons) & {
    return add(SwipeActions{edge, allowsFullSwipe, std::move(buttons)});
}
Element&& Element::swipeActions(HorizontalEdge edge, bool allowsFullSwipe, std::vector<Element> buttons) && {
    // Inside this overload *this is an lvalue, so the call picks the overload above rather than
    // recursing. The result refers to the same element, so a chain on a temporary must be stored
    // by value.
    return std::move(swipeActions(edge, allowsFullSwipe, std::move(buttons)));
}
Element& Element::searchable(Binding<std::string> text, SearchPlacement placement, std::string prompt) & {
    return add(Searchable{std::move(text), placement, std::move(prompt)});
}
Element&& Element::searchable(Binding<std::string> text, SearchPlacement placement, std::string prompt) && {
    return std::move(searchable(std::move(text), placement, std::move(prompt)));
}
Element& Element::onSubmit(std::function<void()> action) & { return add(OnSubmit{std::move(action)}); }
Element&& Element::onSubmit(std::function<void()> action) && { return std::move(onSubmit(std::move(action))); }
Element& Element::textFieldStyle(TextFieldStyle style) & { return add(TextFieldStyleChoice{style}); }
Element&& Element::textFieldStyle(TextFieldStyle style) && { return std::move(textFieldStyle(style)); }
Element& Element::keyboardType(KeyboardType type) & { return add(KeyboardTypeChoice{type}); }
Element&& Element::keyboardType(KeyboardType type) && { return std::move(keyboardType(type)); }
// False is recorded as well, not treated as leaving the modifier out.
Element& Element::autocorrectionDisabled(bool isDisabled) & { return add(AutocorrectionDisabled{isDisabled}); }
Element&& Element::autocorrectionDisabled(bool isDisabled) && { return std::move(autocorrectionDisabled(isDisabled)); }
Element& Element::textInputAutocapitalization(Autocapitalization autocapitalization) & {
    return add(TextInputAutocapitalization{autocapitalization});
}
Element&& Element::textInputAutocapitalization(Autocapitalization autocapitalization) && {
    return std::move(textInputAutocapitalization(autocapitalization));
}
Element& Element::blockingDrag(double minimumDistance) & { return add(BlockingDrag{minimumDistance}); }
Element&& Element::blockingDrag(double minimumDistance) && { return std::move(blockingDrag(minimumDistance)); }

}  // namespace platform::declarative
