/*
 * Passes the action's API name to the same QuickActionUtils helpers that the page-reference tests
 * use, so both follow one suffix rule.
 */
#include "Pellimore/Services/QuickActionService/QuickActionKind.h"

#include "Pellimore/Services/QuickActionService/QuickActionUtils.h"

namespace pellimore {

bool isViewAction(const tessaline::QuickAction& quickAction) {
    return QuickActionUtils::actionNameRepresentsViewAction(quickAction.actionName());
}

bool isCreateAction(const tessaline::QuickAction& quickAction) {
    return QuickActionUtils::actionNameRepresentsCreateAction(quickAction.actionName());
}

}  // namespace pellimore
