/*
 * Builds a list record from a primed record's texts and, when known, its type's icon and colour.
 */
#include "Quintarel/Classes/Presentation/Utils/PackletRecordUtils.h"

namespace quintarel {

ravensel::RecordRepresentation PackletRecordUtils::primedRecordToRecordRepresentation(
    const PrimedRecordModel& record, const std::string& entityType, const std::optional<ObjectTypeInfo>& objectInfo) {
    // A row finds its text in two steps: "subField1" leads to "Subtitle" in the last map, and
    // "Subtitle" leads to the text in the fields. The keys must therefore agree in both.
    return ravensel::RecordRepresentation(
        record.id, entityType, objectInfo ? std::optional(objectInfo->iconURL) : std::nullopt,
        objectInfo ? std::optional(objectInfo->color) : std::nullopt,
        {ravensel::ListDisplayColumns(Constants::name, record.name),
         ravensel::ListDisplayColumns(Constants::subtitle, record.subtitle)},
        kestrimo::FreeJSONObject{{Constants::name, record.name}, {Constants::subtitle, record.subtitle}},
        std::map<std::string, std::string>{{Constants::mainField, Constants::name},
                                           {Constants::subField1, Constants::subtitle}});
}

}  // namespace quintarel
