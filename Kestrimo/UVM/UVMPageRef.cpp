/*
 * Reads and writes a page reference, keeping just its type and its text attributes. Both are
 * required, and the attributes must themselves be an object.
 */
#include "Kestrimo/UVM/UVMPageRef.h"

#include "Kestrimo/UVM/JSONReading.h"
#include "Platform/Foundation/JSON.h"

namespace kestrimo {

namespace jr = jsonreading;
using platform::foundation::JSON;

UVMPageRef UVMPageRef::fromJSON(const JSON& value, const CodingPath& path) {
    const auto& object = jr::expectObject(value, path);
    auto type = jr::requiredString(object, "type", path);
    const auto attributesPath = jr::appending(path, "attributes");
    const auto& attributesObject = jr::expectObject(jr::requiredMember(object, "attributes", path), attributesPath);
    std::map<std::string, std::string> attributes;
    // A single attribute that is not a string fails the whole reference, with its key in the path.
    // The map orders attributes by key, not as in the document.
    for (const auto& [key, attribute] : attributesObject.items()) {
        attributes.emplace(key, jr::expectString(attribute, jr::appending(attributesPath, key)));
    }
    return UVMPageRef(std::move(type), std::move(attributes));
}

JSON UVMPageRef::toJSON() const {
    JSON object = JSON::object();
    object["type"] = type_;
    object["attributes"] = attributes_;
    return object;
}

}  // namespace kestrimo
