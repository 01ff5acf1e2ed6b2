// Read-only quick-action properties of a page reference: the action name lives in "attributes"
// ("actionName"), the record in "state" ("recordId", "objectApiName"). A value that is missing or is
// not text counts as absent, and every test on an absent action name is false.
//
// Thread safety: pure functions; may be called from any thread.
#pragma once

#include "Pellimore/Export.h"
#include "Tessaline/PageReference.h"

#include <optional>
#include <string>

namespace pellimore {

// The "actionName" attribute when it is text.
PELLIMORE_EXPORT std::optional<std::string> actionName(const tessaline::PageReference& pageReference);
// The action name ends with ".view" (".create", ".edit"); false without an action name.
PELLIMORE_EXPORT bool isViewAction(const tessaline::PageReference& pageReference);
PELLIMORE_EXPORT bool isCreateAction(const tessaline::PageReference& pageReference);
PELLIMORE_EXPORT bool isEditAction(const tessaline::PageReference& pageReference);
// The type is "standard__quickAction".
PELLIMORE_EXPORT bool isStandardQuickAction(const tessaline::PageReference& pageReference);
// The action name contains "Global." anywhere ("MyGlobal.Action" counts); false without an action name.
PELLIMORE_EXPORT bool isGlobalQuickAction(const tessaline::PageReference& pageReference);
// The "recordId" ("objectApiName") entry of the state when there is a state and the entry is text.
PELLIMORE_EXPORT std::optional<std::string> recordId(const tessaline::PageReference& pageReference);
PELLIMORE_EXPORT std::optional<std::string> objectApiName(const tessaline::PageReference& pageReference);

}  // namespace pellimore
