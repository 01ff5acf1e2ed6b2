/*
 * Wraps the optional child list of a node, handing the work to UVMComponents one path step deeper.
 */
#include "Kestrimo/UVM/UVMRegions.h"

#include "Kestrimo/UVM/JSONReading.h"
#include "Kestrimo/UVM/UVMView.h"
#include "Platform/Foundation/JSON.h"

namespace kestrimo {

namespace jr = jsonreading;
using platform::foundation::JSON;

UVMRegions UVMRegions::fromJSON(const JSON& value, const CodingPath& path) {
    const auto& object = jr::expectObject(value, path);
    // Absent children stay distinct from an empty list: this gives nullopt, written as null, while
    // a present object gives a list that may be empty.
    if (jr::isAbsentOrNull(object, "components")) return UVMRegions(std::nullopt);
    return UVMRegions(UVMComponents::fromJSON(*jr::member(object, "components"), jr::appending(path, "components")));
}

JSON UVMRegions::toJSON(const CodingPath& path) const {
    JSON object = JSON::object();
    object["components"] = components ? components->toJSON(jr::appending(path, "components")) : JSON(nullptr);
    return object;
}

}  // namespace kestrimo
