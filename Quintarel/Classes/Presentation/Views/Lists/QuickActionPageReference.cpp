/*
 * Writes the page reference that opens a type's create action, giving an empty result when the
 * JSON writer throws.
 */
#include "Quintarel/Classes/Presentation/Views/Lists/QuickActionPageReference.h"

#include "Platform/Foundation/JSON.h"

namespace quintarel {

std::optional<std::string> createQuickActionJSON(const std::string& entityType) {
    using platform::foundation::JSON;
    // For the type "Account" the action name is "Account.create" and the object name "Account".
    const JSON pageReference{{"type", "standard__quickAction"},
                             {"attributes", {{"actionName", entityType + ".create"}}},
                             {"state", {{"objectApiName", entityType}}}};
    try {
        return pageReference.dump();
    } catch (const JSON::exception&) {
        return std::nullopt;
    }
}

}  // namespace quintarel
