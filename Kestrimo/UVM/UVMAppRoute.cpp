/*
 * Turns one route object into a value and back. Reading checks that the value is an object, takes
 * the required id, then the optional members, and calls the private constructor only when all of
 * them have been read, so a failure leaves no half-built route. The path travels along so that an
 * error can say where it arose.
 */
#include "Kestrimo/UVM/UVMAppRoute.h"

#include "Kestrimo/UVM/JSONReading.h"
#include "Platform/Foundation/JSON.h"

namespace kestrimo {

namespace jr = jsonreading;
using platform::foundation::JSON;

UVMAppRoute::UVMAppRoute(std::string id, std::optional<UVMPageRef> pageRef, std::optional<std::string> label,
                         std::optional<std::string> iconColor, std::optional<std::string> iconURL)
    : id_(std::move(id)),
      pageRef_(std::move(pageRef)),
      label_(std::move(label)),
      iconColor_(std::move(iconColor)),
      iconURL_(std::move(iconURL)) {}

UVMAppRoute UVMAppRoute::fromJSON(const JSON& value, const CodingPath& path) {
    const auto& object = jr::expectObject(value, path);
    auto id = jr::requiredString(object, "id", path);
    std::optional<UVMPageRef> pageRef;
    // The check must come first: the next line dereferences the member, and UVMPageRef::fromJSON
    // accepts only an object, so a null would fail there instead of counting as absent.
    if (!jr::isAbsentOrNull(object, "pageRef")) {
        pageRef = UVMPageRef::fromJSON(*jr::member(object, "pageRef"), jr::appending(path, "pageRef"));
    }
    auto label = jr::optionalString(object, "label", path);
    auto iconColor = jr::optionalString(object, "iconColor", path);
    auto iconURL = jr::optionalString(object, "iconURL", path);
    return UVMAppRoute(std::move(id), std::move(pageRef), std::move(label), std::move(iconColor), std::move(iconURL));
}

JSON UVMAppRoute::toJSON() const {
    JSON object = JSON::object();
    object["id"] = id_;
    if (pageRef_) object["pageRef"] = pageRef_->toJSON();
    platform::foundation::encodeOptional(object, "label", label_);
    platform::foundation::encodeOptional(object, "iconColor", iconColor_);
    platform::foundation::encodeOptional(object, "iconURL", iconURL_);
    return object;
}

}  // namespace kestrimo
