/*
 * Reads and writes one layout node. Its children are reached through UVMRegions, so one call
 * handles the whole subtree below the node, and the path grows with each level.
 */
#include "Kestrimo/UVM/UVMView.h"

#include "Kestrimo/UVM/FreeJSONCoding.h"
#include "Kestrimo/UVM/JSONReading.h"
#include "Platform/Foundation/JSON.h"

namespace kestrimo {

namespace jr = jsonreading;
using platform::foundation::JSON;

UVMView::UVMView(std::string definition, std::optional<std::string> name, FreeJSONObject properties, UVMRegions regions)
    : id(platform::foundation::UUID::random()),
      definition(std::move(definition)),
      name(std::move(name)),
      properties(std::move(properties)),
      regions(std::move(regions)) {}

UVMView UVMView::fromJSON(const JSON& value, const CodingPath& path) {
    const auto& object = jr::expectObject(value, path);
    auto name = jr::optionalString(object, "name", path);
    // The fallback covers only an absent member; a null or a non-object throws before value_or
    // applies.
    auto properties = FreeJSONCoding::decodeObjectIfPresent(object, "properties", path).value_or(FreeJSONObject{});
    // Required members are checked after the optional ones, so a node with a numeric "name" and no
    // "definition" fails with DecodingError, not with UVMError.
    auto definition =
        jr::expectString(jr::requiredLayoutMember(object, "definition"), jr::appending(path, "definition"));
    auto regions = UVMRegions::fromJSON(jr::requiredLayoutMember(object, "regions"), jr::appending(path, "regions"));
    return UVMView(std::move(definition), std::move(name), std::move(properties), std::move(regions));
}

JSON UVMView::toJSON(const CodingPath& path) const {
    JSON object = JSON::object();
    object["definition"] = definition;
    object["name"] = name ? JSON(*name) : JSON(nullptr);
    FreeJSONCoding::encodeObject(object, "properties", properties, path);
    object["regions"] = regions.toJSON(jr::appending(path, "regions"));
    return object;
}

}  // namespace kestrimo
