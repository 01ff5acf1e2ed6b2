/*
 * Forwards to the pellimore function of the same name and hands back its optional result
 * unchanged, so the encoding rules live there alone.
 */
#include "Tarvelle/Sources/KObjectsPlugin/Views/StandardQuickActionJSON.h"

#include "Pellimore/Services/QuickActionService/StandardQuickActionJSON.h"

namespace tarvelle {

std::optional<std::string> createdStandardQuickActionJSON(const std::string& actionName, const std::string& objApiName,
                                                          const std::string& recordId) {
    return pellimore::createdStandardQuickActionJSON(actionName, objApiName, recordId);
}

}  // namespace tarvelle
