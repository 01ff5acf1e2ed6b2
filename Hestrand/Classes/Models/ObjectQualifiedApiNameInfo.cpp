/*
 * Keeps the records of a name-field query together with a lookup map derived from them. Both
 * reading and direct construction pass through the one constructor that fills the map, and writing
 * uses the records alone.
 */
#include "Hestrand/Classes/Models/ObjectQualifiedApiNameInfo.h"

#include "Platform/Foundation/JSON.h"

#include <utility>

namespace hestrand {

using platform::foundation::JSON;

ObjectQualifiedApiNameInfo::ObjectQualifiedApiNameInfo(std::vector<Record> records) : records_(std::move(records)) {
    // Walks the member, since the parameter has been moved from. Assignment overwrites:
    // ("Account", "Name") followed by ("Account", "Title") maps "Account" to "Title", while both
    // records stay in records_ and are written by toJSON.
    for (const auto& record : records_) entityApiNames_[record.entityType.entityTypeName] = record.qualifiedApiName;
}

ObjectQualifiedApiNameInfo ObjectQualifiedApiNameInfo::fromJSON(const JSON& json) {
    std::vector<Record> records;
    for (const auto& element : json.at("records").get_ref<const JSON::array_t&>()) {
        records.push_back(
            Record{EntityDefinition{element.at("EntityDefinition").at("QualifiedApiName").get<std::string>()},
                   element.at("QualifiedApiName").get<std::string>()});
    }
    return ObjectQualifiedApiNameInfo(std::move(records));
}

JSON ObjectQualifiedApiNameInfo::toJSON() const {
    JSON records = JSON::array();
    for (const auto& record : records_) {
        records.push_back(JSON{{"EntityDefinition", JSON{{"QualifiedApiName", record.entityType.entityTypeName}}},
                               {"QualifiedApiName", record.qualifiedApiName}});
    }
    return JSON{{"records", std::move(records)}};
}

}  // namespace hestrand
