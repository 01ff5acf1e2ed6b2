/*
 * Builds a button element from a title and an action and leaves its look to PillButtonStyle.
 */
#include "Jorvale/PillButton/PillButton.h"

#include "Jorvale/PillButton/PillButtonStyle.h"
#include "Platform/Declarative/Builders.h"

namespace jorvale {

namespace declarative = platform::declarative;
namespace ui = platform::ui;

PillButton::PillButton(std::string title, std::function<void()> action)
    : title_(std::move(title)), action_(std::move(action)) {}

declarative::Element PillButton::body(declarative::BuildContext&) const {
    // The closure holds its own copy of the action, so it does not depend on this component's
    // lifetime; calling an empty std::function would throw, hence the test.
    return declarative::button(title_, [action = action_] {
               if (action) action();
           })
        .buttonStyle(std::make_shared<const PillButtonStyle>());
}

}  // namespace jorvale
