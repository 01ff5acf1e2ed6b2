#include "Ravensel/Providers/DataProvider/Models/ListDisplayColumns.h"

#include "Kestrimo/UVM/JSONReading.h"
#include "Platform/Foundation/JSON.h"

namespace ravensel {

namespace jr = kestrimo::jsonreading;
using platform::foundation::JSON;

ListDisplayColumns ListDisplayColumns::fromJSON(const JSON& value, const kestrimo::CodingPath& path) {
    const auto& object = jr::expectObject(value, path);
    auto fieldApiName = jr::requiredString(object, "fieldApiName", path);
    return ListDisplayColumns(std::move(fieldApiName), jr::requiredString(object, "label", path));
}

JSON ListDisplayColumns::toJSON() const {
    JSON object = JSON::object();
    object["fieldApiName"] = fieldApiName;
    object["label"] = label;
    return object;
}

}  // namespace ravensel
