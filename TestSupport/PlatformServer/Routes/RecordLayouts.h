// The shape of the generated records (Routes/PrimingRoutes.cpp) and the record layout the record layout
// route answers for their types: a name, a phone number, a picklist of the type and a subtitle. Internal
// to the platform server.
//
// Thread safety: constant data.
#pragma once

#include "Platform/Foundation/JSON.h"

#include <string>
#include <vector>

namespace testsupport {

struct GeneratedPicklist {
    std::string field;
    std::string label;
    std::vector<std::string> values;
};

// The picklist of a type's generated records ("Rating" for types without one of their own).
const GeneratedPicklist& generatedPicklistOf(const std::string& type);

// The layout of `type`'s record page: {"apiName", "label", "sections": [{"heading", "fields": [{"apiName",
// "label", "type" ("string", "phone" or "picklist"), "editable", "picklistValues"?: [{"label",
// "value"}]}]}]}.
platform::foundation::JSON generatedRecordLayout(const std::string& type);

}  // namespace testsupport
