/*
 * Builds each data modifier from its argument and hands it to add(). Every modifier comes as a
 * pair: the & overload does the work, and the && overload calls it on the same element and moves
 * the result out, so a chain begun on a temporary stays an rvalue.
 */
#include "Platform/Declarative/Element.h"
#include "Platform/Declarative/Modifiers.h"

#include <utility>

namespace platform::declarative {

Element& Element::tint(ui::Color color) & { return add(Tint{color}); }
Element&& Element::tint(ui::Color color) && { return std::move(tint(color)); }
Element& Element::contentShape(Element shape) & { return add(ContentShape{std::move(shape)}); }
Element&& Element::contentShape(Element shape) && { return std::move(contentShape(std::move(shape))); }
Element& Element::textCase(std::optional<TextCase> textCase) & { return add(TextCaseChoice{textCase}); }
// The parameter hides the method of the same name, so this-> is needed to reach it.
Element&& Element::textCase(std::optional<TextCase> textCase) && { return std::move(this->textCase(textCase)); }
Element& Element::textSelection(bool isEnabled) & { return add(TextSelection{isEnabled}); }
Element&& Element::textSelection(bool isEnabled) && { return std::move(textSelection(isEnabled)); }
Element& Element::accessibilityHidden(bool isHidden) & { return add(AccessibilityHidden{isHidden}); }
Element&& Element::accessibilityHidden(bool isHidden) && { return std::move(accessibilityHidden(isHidden)); }
Element& Element::accessibilityLabel(std::string label) & { return add(AccessibilityLabel{std::move(label)}); }
Element&& Element::accessibilityLabel(std::string label) && { return std::move(accessibilityLabel(std::move(label))); }

}  // namespace platform::declarative
