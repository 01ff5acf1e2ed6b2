// Turns a primed record into the record form that the record lists and rows show: the name and the
// secondary text as flat fields "Name" and "Subtitle", reached by the row slots "mainField" and
// "subField1", and the object type's icon and colour when its information is known.
//
// Thread safety: pure functions; any thread.
#pragma once

#include "Quintarel/Classes/Domain/Models/ObjectTypeInfo.h"
#include "Quintarel/Classes/Domain/Models/PrimedRecordModel.h"
#include "Quintarel/Export.h"
#include "Ravensel/Providers/DataProvider/Models/RecordRepresentation.h"

#include <optional>
#include <string>

namespace quintarel {

struct QUINTAREL_EXPORT PackletRecordUtils {
    PackletRecordUtils() = delete;

    struct Constants {
        static constexpr const char* name = "Name";
        static constexpr const char* subtitle = "Subtitle";
        static constexpr const char* mainField = "mainField";
        static constexpr const char* subField1 = "subField1";
    };

    // The record of `record` as an `entityType` record; without `objectInfo` it has no icon and colour.
    // The modification date is not carried over.
    static ravensel::RecordRepresentation primedRecordToRecordRepresentation(const PrimedRecordModel& record,
                                                                            const std::string& entityType,
                                                                            const std::optional<ObjectTypeInfo>& objectInfo);
};

}  // namespace quintarel
