/*
 * Reads and writes the "records" wrapper of a query answer, leaving each row to the conversions of
 * QuickActionResponse.
 */
#include "Pellimore/Services/QuickActionService/QuickActionResponseXoqlResponse.h"

#include "Platform/Foundation/JSON.h"

namespace pellimore {

using platform::foundation::JSON;

void from_json(const JSON& json, QuickActionResponseXoqlResponse& response) {
    const JSON& records = json.at("records");
    // A missing key has already thrown in at(); this check makes the error for a non-array value
    // name the key.
    if (!records.is_array()) throw JSON::type_error::create(302, "type must be array for key records", nullptr);
    response.records = records.get<std::vector<QuickActionResponse>>();
}

void to_json(JSON& json, const QuickActionResponseXoqlResponse& response) {
    json = JSON::object();
    json["records"] = response.records;
}

}  // namespace pellimore
