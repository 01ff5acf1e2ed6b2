/*
 * Converts the configuration to and from JSON with one pair of functions per struct; the JSON
 * library applies the inner pair to each element of the outer struct's vector.
 */
#include "Quintarel/Classes/Domain/Models/GetRecordsRequestConfiguration.h"

#include "Platform/Foundation/JSON.h"

namespace quintarel {

using platform::foundation::JSON;

void to_json(JSON& json, const RecordsRequestConfiguration& value) {
    json = JSON{{"recordIds", value.recordIds}, {"optionalFields", value.optionalFields}};
}

void from_json(const JSON& json, RecordsRequestConfiguration& value) {
    // Members are assigned one by one, so a throw on the second key leaves the first already
    // replaced.
    value.recordIds = json.at("recordIds").get<std::vector<std::string>>();
    value.optionalFields = json.at("optionalFields").get<std::vector<std::string>>();
}

void to_json(JSON& json, const GetRecordsRequestConfiguration& value) { json = JSON{{"records", value.records}}; }

void from_json(const JSON& json, GetRecordsRequestConfiguration& value) {
    value.records = json.at("records").get<std::vector<RecordsRequestConfiguration>>();
}

}  // namespace quintarel
