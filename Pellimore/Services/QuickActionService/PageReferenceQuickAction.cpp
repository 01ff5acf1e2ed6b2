/*
 * Answers quick-action questions about a page reference by reading one JSON member for each. The
 * view, create and edit tests share actionName() and leave the suffix match to QuickActionUtils;
 * the record getters share stateEntry().
 */
#include "Pellimore/Services/QuickActionService/PageReferenceQuickAction.h"

#include "Pellimore/Services/QuickActionService/QuickActionUtils.h"
#include "Platform/Foundation/JSON.h"

namespace pellimore {

using platform::foundation::stringMember;
using tessaline::PageReference;

namespace {

std::optional<std::string> stateEntry(const PageReference& pageReference, std::string_view key) {
    const auto& state = pageReference.state();
    // The state is optional and may hold JSON other than an object, so both cases are ruled out
    // before the member lookup.
    if (!state || !state->is_object()) return std::nullopt;
    return stringMember(*state, key);
}

}  // namespace

std::optional<std::string> actionName(const PageReference& pageReference) {
    if (!pageReference.attributes().is_object()) return std::nullopt;
    return stringMember(pageReference.attributes(), "actionName");
}

bool isViewAction(const PageReference& pageReference) {
    auto name = actionName(pageReference);
    // The left operand guards the dereference: without a name the helper is not called and the
    // answer is false.
    return name && QuickActionUtils::actionNameRepresentsViewAction(*name);
}

bool isCreateAction(const PageReference& pageReference) {
    auto name = actionName(pageReference);
    return name && QuickActionUtils::actionNameRepresentsCreateAction(*name);
}

bool isEditAction(const PageReference& pageReference) {
    auto name = actionName(pageReference);
    return name && QuickActionUtils::actionNameRepresentsEditAction(*name);
}

bool isStandardQuickAction(const PageReference& pageReference) {
    // Looks at the type alone, so it can be true for a reference that has no action name.
    return pageReference.type() == "standard__quickAction";
}

bool isGlobalQuickAction(const PageReference& pageReference) {
    auto name = actionName(pageReference);
    // "Global.NewTask" matches at position 0, so the result must be compared with npos, not tested
    // for being non-zero. The search is case-sensitive: "global.NewTask" does not match.
    return name && name->find("Global.") != std::string::npos;
}

std::optional<std::string> recordId(const PageReference& pageReference) {
    return stateEntry(pageReference, "recordId");
}

std::optional<std::string> objectApiName(const PageReference& pageReference) {
    return stateEntry(pageReference, "objectApiName");
}

}  // namespace pellimore
