/*
 * Records sheets, detents, alerts and confirmation dialogs on an element as modifier data; nothing
 * is presented here, and the closures are stored without being called. Each modifier comes as a
 * pair: the lvalue overload builds the struct and adds it, and the rvalue overload forwards to it
 * so that chains on temporaries work. The Detent factories at the end make the values that
 * presentationDetents takes.
 */
#include "Platform/Declarative/Element.h"
#include "Platform/Declarative/Modifiers.h"

#include <utility>

namespace platform::declarative {

Element& Element::sheet(Binding<bool> isPresented, std::function<void()> onDismiss,
                        std::function<Element()> content) & {
    return add(Sheet{std::move(isPresented), std::move(onDismiss), std::move(content)});
}
Element&& Element::sheet(Binding<bool> isPresented, std::function<void()> onDismiss,
                         std::function<Element()> content) && {
    // Inside an rvalue-qualified method *this is still an lvalue, so this call picks the &
    // overload rather than recursing. The result refers to this same element, so it must not
    // outlive the temporary it was called on.
    return std::move(sheet(std::move(isPresented), std::move(onDismiss), std::move(content)));
}
Element& Element::presentationDetents(std::vector<Detent> detents) & {
    return add(PresentationDetents{std::move(detents)});
}
Element&& Element::presentationDetents(std::vector<Detent> detents) && {
    return std::move(presentationDetents(std::move(detents)));
}
Element& Element::alert(std::string title, Binding<bool> isPresented, std::function<std::vector<Element>()> actions,
                        std::function<Element()> message) & {
    // Copies of the modifier share this one const AlertContent, so its title, binding and closures
    // cannot be replaced through any of them.
    return add(Alert{std::make_shared<const AlertContent>(
        AlertContent{std::move(title), std::move(isPresented), std::move(actions), std::move(message)})});
}
Element&& Element::alert(std::string title, Binding<bool> isPresented, std::function<std::vector<Element>()> actions,
                         std::function<Element()> message) && {
    return std::move(alert(std::move(title), std::move(isPresented), std::move(actions), std::move(message)));
}
Element& Element::confirmationDialog(std::string title, Binding<bool> isPresented, TitleVisibility titleVisibility,
                                     std::function<std::vector<Element>()> actions,
                                     std::function<Element()> message) & {
    // Uses the same content type as alert; only titleVisibility sits beside the shared pointer, in
    // the modifier itself.
    return add(ConfirmationDialog{std::make_shared<const AlertContent>(AlertContent{
                                      std::move(title), std::move(isPresented), std::move(actions), std::move(message)}),
                                  titleVisibility});
}
Element&& Element::confirmationDialog(std::string title, Binding<bool> isPresented, TitleVisibility titleVisibility,
                                      std::function<std::vector<Element>()> actions,
                                      std::function<Element()> message) && {
    return std::move(confirmationDialog(std::move(title), std::move(isPresented), titleVisibility, std::move(actions),
                                        std::move(message)));
}

Detent Detent::medium() { return {Kind::medium, 0}; }
Detent Detent::large() { return {Kind::large, 0}; }
// The kind decides how the number reads: height(300) holds 300 points, while fraction(0.5) holds a
// share of one half.
Detent Detent::height(double points) { return {Kind::height, points}; }
Detent Detent::fraction(double share) { return {Kind::fraction, share}; }

}  // namespace platform::declarative
