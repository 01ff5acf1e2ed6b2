/*
 * Composes the row in the Element overload; the string overload wraps its title in text() and
 * forwards, so both share one layout.
 */
#include "Platform/Declarative/Label.h"

#include "Platform/Declarative/Builders.h"

#include <utility>

namespace platform::declarative {

Element label(Element title, ui::Image icon) {
    return hstack({}, image(std::move(icon)), std::move(title)).accessibilityElement(ChildBehavior::combine);
}

Element label(std::string title, ui::Image icon) { return label(text(std::move(title)), std::move(icon)); }

}  // namespace platform::declarative
