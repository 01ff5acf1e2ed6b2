/*
 * Entry point for a layout document: decode parses the bytes and reads the node tree from the top,
 * and encode does the reverse through toJSON.
 */
#include "Kestrimo/UVM/UVMRoot.h"

#include "Kestrimo/UVM/JSONReading.h"
#include "Platform/Foundation/JSON.h"

namespace kestrimo {

namespace jr = jsonreading;
using platform::foundation::JSON;

UVMRoot UVMRoot::decode(const platform::foundation::Data& data) { return fromJSON(jr::parse(data)); }

platform::foundation::Data UVMRoot::encode() const { return platform::foundation::toJSONString(toJSON()); }

UVMRoot UVMRoot::fromJSON(const JSON& value, const CodingPath& path) {
    const auto& object = jr::expectObject(value, path);
    // The view is read before the texts, so when both a node and "target" are bad, the error from
    // the node is the one thrown.
    auto view = UVMView::fromJSON(jr::requiredLayoutMember(object, "view"), jr::appending(path, "view"));
    // Two checks with different errors: a missing or null member throws UVMError, a member that is
    // no string throws DecodingError with the path.
    auto text = [&](const std::string& key) {
        return jr::expectString(jr::requiredLayoutMember(object, key), jr::appending(path, key));
    };
    auto target = text("target");
    auto apiName = text("apiName");
    auto id = text("id");
    return UVMRoot(std::move(view), std::move(target), std::move(apiName), std::move(id));
}

JSON UVMRoot::toJSON(const CodingPath& path) const {
    JSON object = JSON::object();
    object["view"] = view.toJSON(jr::appending(path, "view"));
    object["target"] = target;
    object["apiName"] = apiName;
    object["id"] = id;
    return object;
}

}  // namespace kestrimo
