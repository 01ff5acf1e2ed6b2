/*
 * A base element that links weakly to its container view and does nothing when activated.
 */
#include "Platform/UI/AccessibilityElement.h"

#include <utility>

namespace platform::ui {

AccessibilityElement::AccessibilityElement(std::weak_ptr<View> container) : container_(std::move(container)) {}

AccessibilityElement::~AccessibilityElement() = default;

bool AccessibilityElement::activate() { return false; }

}  // namespace platform::ui
