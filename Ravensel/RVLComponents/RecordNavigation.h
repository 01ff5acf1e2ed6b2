// Opening a row's record: the record page of its id and object type, through the platform API's
// navigation. What every row adapter does on a tap.
//
// Thread safety: main thread (navigation is called there).
#pragma once

#include "Ravensel/Providers/DataProvider/Models/RecordRepresentation.h"

#include <memory>
#include <optional>

namespace tessaline {
class PlatformAPI;
}

namespace ravensel {

// Sends a Record destination (id, object type, no org) to `api`'s navigation. Nothing without a record,
// for an empty record id, or without a platform API or navigation.
void openRecord(const std::optional<RecordRepresentation>& record, const std::shared_ptr<tessaline::PlatformAPI>& api);

}  // namespace ravensel
