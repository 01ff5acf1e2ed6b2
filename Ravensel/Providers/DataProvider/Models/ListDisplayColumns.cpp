/*
 * Converts one display column from and to JSON.
 */
#include "Ravensel/Providers/DataProvider/Models/ListDisplayColumns.h"

#include "Kestrimo/UVM/JSONReading.h"
#include "Platform/Foundation/JSON.h"

namespace ravensel {

namespace jr = kestrimo::jsonreading;
using platform::foundation::JSON;

ListDisplayColumns ListDisplayColumns::fromJSON(const JSON& value, const kestrimo::CodingPath& path) {
    const auto& object = jr::expectObject(value, path);
    // Read in its own statement because the evaluation order of constructor arguments is
    // unspecified: when both members are bad, the error thrown is the one for fieldApiName.
    auto fieldApiName = jr::requiredString(object, "fieldApiName", path);
    return ListDisplayColumns(std::move(fieldApiName), jr::requiredString(object, "label", path));
}

platform::foundation::OrderedJSON ListDisplayColumns::toJSON() const {
    return {{"fieldApiName", fieldApiName}, {"label", label}};
}

}  // namespace ravensel
