/*
 * Classifies action names by their ending, with one shared suffix test.
 */
#include "Pellimore/Services/QuickActionService/QuickActionUtils.h"

namespace pellimore {

namespace {

bool endsWith(std::string_view text, std::string_view suffix) {
    // The size test guards the unsigned subtraction: for "view" and ".view", 4 - 5 would wrap
    // around and make substr throw.
    return text.size() >= suffix.size() && text.substr(text.size() - suffix.size()) == suffix;
}

}  // namespace

bool QuickActionUtils::actionNameRepresentsViewAction(std::string_view actionName) {
    return endsWith(actionName, ".view");
}

bool QuickActionUtils::actionNameRepresentsCreateAction(std::string_view actionName) {
    return endsWith(actionName, ".create");
}

bool QuickActionUtils::actionNameRepresentsEditAction(std::string_view actionName) {
    return endsWith(actionName, ".edit");
}

}  // namespace pellimore
