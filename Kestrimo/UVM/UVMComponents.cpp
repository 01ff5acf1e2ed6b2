/*
 * Converts a named list of child nodes. It is one step of a recursion: a view reads its regions,
 * the regions read this list, and the list reads views again, until a node has no children.
 * Writing goes down the same way.
 */
#include "Kestrimo/UVM/UVMComponents.h"

#include "Kestrimo/UVM/JSONReading.h"
#include "Kestrimo/UVM/UVMView.h"
#include "Platform/Foundation/JSON.h"

namespace kestrimo {

namespace jr = jsonreading;
using platform::foundation::JSON;

UVMComponents::UVMComponents(std::optional<std::string> name, std::vector<UVMView> components)
    : name(std::move(name)), components(std::move(components)) {}
// The special members are defaulted here and not in the header, which only forward-declares
// UVMView; the vector needs the complete type to copy, move or destroy its elements.
UVMComponents::UVMComponents(const UVMComponents&) = default;
UVMComponents::UVMComponents(UVMComponents&&) noexcept = default;
UVMComponents& UVMComponents::operator=(const UVMComponents&) = default;
UVMComponents& UVMComponents::operator=(UVMComponents&&) noexcept = default;
UVMComponents::~UVMComponents() = default;

UVMComponents UVMComponents::fromJSON(const JSON& value, const CodingPath& path) {
    const auto& object = jr::expectObject(value, path);
    // After reading, the name always holds a text, so a document with a null name is written back
    // with "" and not null. Only the constructor can leave it absent.
    std::string name = jr::optionalString(object, "name", path).value_or("");
    std::vector<UVMView> views;
    if (!jr::isAbsentOrNull(object, "components")) {
        const auto arrayPath = jr::appending(path, "components");
        const auto& array = jr::expectArray(*jr::member(object, "components"), arrayPath);
        views.reserve(array.size());
        for (std::size_t index = 0; index < array.size(); ++index) {
            views.push_back(UVMView::fromJSON(array[index], jr::appending(arrayPath, index)));
        }
    }
    return UVMComponents(std::move(name), std::move(views));
}

JSON UVMComponents::toJSON(const CodingPath& path) const {
    JSON object = JSON::object();
    object["name"] = name ? JSON(*name) : JSON(nullptr);
    const auto arrayPath = jr::appending(path, "components");
    JSON array = JSON::array();
    for (std::size_t index = 0; index < components.size(); ++index) {
        array.push_back(components[index].toJSON(jr::appending(arrayPath, index)));
    }
    object["components"] = std::move(array);
    return object;
}

}  // namespace kestrimo
