// A record as the data service's "getRecords" adapter answers it, reduced to what the offline screens
// show: the object type, the id, the modification stamp text and two display values (name and
// subtitle) taken from the record's fields.
//
// Input fields name the values to take: a field API name ("Name"), or a relationship name, ".", and a
// field of the related record ("Owner.Alias"). Values are HTML and are read as plain text.
//
// JSON of the model itself: {"apiName", "fields": {"name": {"value"}, "subTitle": {"value"}}, "id",
// "systemModstamp"}, every key required and always written.
//
// Thread safety: value types.
#pragma once

#include "Platform/Foundation/JSONFwd.h"
#include "Quintarel/Export.h"

#include <optional>
#include <string>
#include <vector>

namespace quintarel {

struct QUINTAREL_EXPORT DastrelRecordModel {
    struct QUINTAREL_EXPORT Name {
        std::string value;

        // The plain text of the value that `inputField` names in a record's "fields" object; the empty
        // string when the field, its relationship or a string value is missing. Pieces of the input
        // field after the second are ignored.
        static Name parse(const platform::foundation::JSON& fields, const std::string& inputField);

        bool operator==(const Name&) const = default;
    };

    struct QUINTAREL_EXPORT Fields {
        Name name;
        Name subTitle;

        // `name` from the first input field, `subTitle` from the second (empty without one); later
        // input fields are ignored.
        static Fields parse(const platform::foundation::JSON& fields, const std::vector<std::string>& inputFields);

        bool operator==(const Fields&) const = default;
    };

    std::string apiName;
    Fields fields;
    std::string id;
    // ISO 8601 date-time text with fractional seconds; empty when the record had none.
    std::string systemModstamp;

    // Reads a record of the adapter's answer. Nothing when "apiName" or "id" is not a string or
    // "fields" is not an object; a missing stamp gives the empty text.
    static std::optional<DastrelRecordModel> parse(const platform::foundation::JSON& record,
                                                   const std::vector<std::string>& inputFields);

    bool operator==(const DastrelRecordModel&) const = default;
};

QUINTAREL_EXPORT void to_json(platform::foundation::JSON& json, const DastrelRecordModel::Name& value);
QUINTAREL_EXPORT void from_json(const platform::foundation::JSON& json, DastrelRecordModel::Name& value);
QUINTAREL_EXPORT void to_json(platform::foundation::JSON& json, const DastrelRecordModel::Fields& value);
QUINTAREL_EXPORT void from_json(const platform::foundation::JSON& json, DastrelRecordModel::Fields& value);
QUINTAREL_EXPORT void to_json(platform::foundation::JSON& json, const DastrelRecordModel& value);
QUINTAREL_EXPORT void from_json(const platform::foundation::JSON& json, DastrelRecordModel& value);

}  // namespace quintarel
