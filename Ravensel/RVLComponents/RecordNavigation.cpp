/*
 * Checks the record and its id first, then the platform API and its navigation, so the final call
 * dereferences nothing that is empty or null.
 */
#include "Ravensel/RVLComponents/RecordNavigation.h"

#include "Tessaline/Navigation.h"
#include "Tessaline/PlatformAPI.h"
#include "Tessaline/Record.h"

namespace ravensel {

void openRecord(const std::optional<RecordRepresentation>& record, const std::shared_ptr<tessaline::PlatformAPI>& api) {
    if (!record || record->recordId().empty()) return;
    if (!api || !api->navigation()) return;
    api->navigation()->go(tessaline::Record(record->recordId(), record->objectType(), std::nullopt, {}));
}

}  // namespace ravensel
