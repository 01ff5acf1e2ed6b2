// Read-only tests on a quick action's API name: view (".view") and create (".create") actions.
//
// Thread safety: pure functions; may be called from any thread.
#pragma once

#include "Pellimore/Export.h"
#include "Tessaline/QuickAction.h"

namespace pellimore {

// The action name ends with ".view".
PELLIMORE_EXPORT bool isViewAction(const tessaline::QuickAction& quickAction);
// The action name ends with ".create".
PELLIMORE_EXPORT bool isCreateAction(const tessaline::QuickAction& quickAction);

}  // namespace pellimore
