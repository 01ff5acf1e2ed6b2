/*
 * Turns a note into a JSON object and back, the two functions agreeing on the four keys and on the
 * unit of the date.
 */
#include "Quintarel/Classes/Domain/Models/PrimedRecordModel.h"

#include "Platform/Foundation/JSON.h"

namespace quintarel {

using platform::foundation::Date;
using platform::foundation::JSON;

void to_json(JSON& json, const PrimedRecordModel& record) {
    json = JSON{{"id", record.id},
                {"name", record.name},
                {"subtitle", record.subtitle},
                {"lastModifiedDate", record.lastModifiedDate.secondsSinceReferenceDate()}};
}

void from_json(const JSON& json, PrimedRecordModel& record) {
    const auto& date = json.at("lastModifiedDate");
    if (!date.is_number()) throw JSON::type_error::create(302, "\"lastModifiedDate\" must be a number", &json);
    // The note is built whole before it is assigned, so a key that is missing or of the wrong type
    // throws while `record` still has its old contents.
    record = PrimedRecordModel{json.at("id").get<std::string>(), json.at("name").get<std::string>(),
                               json.at("subtitle").get<std::string>(),
                               Date::fromSecondsSinceReferenceDate(date.get<double>())};
}

}  // namespace quintarel
