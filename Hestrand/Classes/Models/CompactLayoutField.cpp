/*
 * Reads and writes the flat JSON form of a compact layout field, following nested fields
 * recursively in both directions. Reading gathers every value first and then constructs once,
 * because all members except apiName_ and its mutex are const. apiName_ goes through the locking
 * accessor even inside this class, so encoding may run while another thread renames the field.
 */
#include "Hestrand/Classes/Models/CompactLayoutField.h"

#include "Platform/Foundation/JSON.h"

#include <utility>

namespace hestrand {

using platform::foundation::JSON;

CompactLayoutField::CompactLayoutField(std::string apiName, std::string fieldType, std::string label,
                                       std::optional<std::string> referenceTo,
                                       std::optional<std::string> relationshipName, bool htmlFormatted,
                                       std::optional<std::vector<std::shared_ptr<CompactLayoutField>>> layoutFields)
    : apiName_(std::move(apiName)),
      fieldType_(std::move(fieldType)),
      label_(std::move(label)),
      referenceTo_(std::move(referenceTo)),
      relationshipName_(std::move(relationshipName)),
      htmlFormatted_(htmlFormatted),
      layoutFields_(std::move(layoutFields)) {}

std::shared_ptr<CompactLayoutField> CompactLayoutField::fromJSON(const JSON& json) {
    using platform::foundation::decodeOptional;
    std::optional<std::vector<std::shared_ptr<CompactLayoutField>>> nested;
    const auto layoutFields = json.find("layoutFields");
    // A missing member and a null one both leave `nested` without a value. An empty array gives a
    // list with no fields, which toJSON writes back as [], so the two cases stay distinct.
    if (layoutFields != json.end() && !layoutFields->is_null()) {
        nested.emplace();
        // get_ref throws a type error for anything but an array; plain iteration would also accept
        // an object and walk its values.
        for (const auto& element : layoutFields->get_ref<const JSON::array_t&>()) nested->push_back(fromJSON(element));
    }
    return std::make_shared<CompactLayoutField>(
        json.at("apiName").get<std::string>(), json.at("fieldType").get<std::string>(),
        json.at("label").get<std::string>(), decodeOptional<std::string>(json, "referenceTo"),
        decodeOptional<std::string>(json, "relationshipName"), json.at("htmlFormatted").get<bool>(), std::move(nested));
}

JSON CompactLayoutField::toJSON() const {
    // apiName() takes the mutex itself. The mutex is not recursive, so this method must not hold
    // it around the call.
    JSON json{{"apiName", apiName()}, {"fieldType", fieldType_}, {"label", label_}, {"htmlFormatted", htmlFormatted_}};
    platform::foundation::encodeOptional(json, "referenceTo", referenceTo_);
    platform::foundation::encodeOptional(json, "relationshipName", relationshipName_);
    if (layoutFields_) {
        JSON nested = JSON::array();
        for (const auto& field : *layoutFields_) nested.push_back(field->toJSON());
        json["layoutFields"] = std::move(nested);
    }
    return json;
}

std::string CompactLayoutField::apiName() const {
    // The lock covers the copy into the return value. Returning a reference instead would let
    // callers read the string while setApiName replaces it.
    std::lock_guard lock(mutex_);
    return apiName_;
}

void CompactLayoutField::setApiName(std::string apiName) {
    std::lock_guard lock(mutex_);
    apiName_ = std::move(apiName);
}

}  // namespace hestrand
