/*
 * Builds a QuickActionPageRef from the three inputs and serialises it to one line of JSON text.
 */
#include "Pellimore/Services/QuickActionService/StandardQuickActionJSON.h"

#include "Pellimore/Services/QuickActionService/QuickActionPageRef.h"
#include "Platform/Foundation/JSON.h"

#include <exception>

namespace pellimore {

std::optional<std::string> createdStandardQuickActionJSON(const std::string& actionName, const std::string& objApiName,
                                                          const std::string& recordId) {
    QuickActionPageRef pageRef{
        "standard__quickAction", {{"actionName", actionName}}, {{"recordId", recordId}, {"objectApiName", objApiName}}};
    try {
        platform::foundation::JSON json = pageRef;
        // dump() throws on text that is not valid UTF-8; the handler turns that into an empty
        // result, so callers see no exception.
        return json.dump();
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

}  // namespace pellimore
