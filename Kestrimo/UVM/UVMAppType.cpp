/*
 * Reads and writes the whole application layout document. Bytes are parsed to JSON, the five texts
 * are read, and each element of the routes array goes through UVMAppRoute::fromJSON; the first
 * error thrown ends the read. Writing walks the same members and lets every route write itself.
 */
#include "Kestrimo/UVM/UVMAppType.h"

#include "Kestrimo/UVM/JSONReading.h"
#include "Platform/Foundation/JSON.h"

namespace kestrimo {

namespace jr = jsonreading;
using platform::foundation::JSON;

UVMAppType::UVMAppType(std::string appType, std::string apiName, std::string label, std::string logo, std::string id,
                       std::vector<UVMAppRoute> routes)
    : appType_(std::move(appType)),
      apiName_(std::move(apiName)),
      label_(std::move(label)),
      logo_(std::move(logo)),
      id_(std::move(id)),
      routes_(std::move(routes)) {}

UVMAppType UVMAppType::decode(const platform::foundation::Data& data) { return fromJSON(jr::parse(data)); }

UVMAppType UVMAppType::fromJSON(const JSON& value, const CodingPath& path) {
    const auto& object = jr::expectObject(value, path);
    auto appType = jr::requiredString(object, "appType", path);
    auto apiName = jr::requiredString(object, "apiName", path);
    auto label = jr::requiredString(object, "label", path);
    auto logo = jr::requiredString(object, "logo", path);
    auto id = jr::requiredString(object, "id", path);
    const auto routesPath = jr::appending(path, "routes");
    const auto& array = jr::expectArray(jr::requiredMember(object, "routes", path), routesPath);
    std::vector<UVMAppRoute> routes;
    routes.reserve(array.size());
    // Each route gets a path ending in its index, so an error in the third route is located under
    // "routes" at 2. Going by index also keeps the document's order.
    for (std::size_t index = 0; index < array.size(); ++index) {
        routes.push_back(UVMAppRoute::fromJSON(array[index], jr::appending(routesPath, index)));
    }
    return UVMAppType(std::move(appType), std::move(apiName), std::move(label), std::move(logo), std::move(id),
                      std::move(routes));
}

JSON UVMAppType::toJSON() const {
    JSON object = JSON::object();
    object["appType"] = appType_;
    object["apiName"] = apiName_;
    object["label"] = label_;
    object["logo"] = logo_;
    object["id"] = id_;
    // Starting from an explicit array makes an application without routes write an empty array,
    // which fromJSON accepts; a missing or null "routes" would fail there.
    JSON routes = JSON::array();
    for (const auto& route : routes_) routes.push_back(route.toJSON());
    object["routes"] = std::move(routes);
    return object;
}

}  // namespace kestrimo
