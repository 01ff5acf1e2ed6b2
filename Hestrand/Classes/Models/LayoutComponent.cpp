/*
 * Decodes the nested server form of a compact layout from the field item down. Each get call on a
 * vector or an optional part leads back into the overloads here, and components recurse into
 * themselves.
 */
#include "Hestrand/Classes/Models/LayoutComponent.h"

#include "Platform/Foundation/JSON.h"

namespace hestrand {

using platform::foundation::JSON;

void from_json(const JSON& json, LayoutComponentDetails& value) {
    value.relationshipName = platform::foundation::decodeOptional<std::string>(json, "relationshipName");
    // The member must be present, but an empty array is accepted and means that no object type is
    // referenced.
    value.referenceTo = json.at("referenceTo").get<std::vector<std::string>>();
    value.type = json.at("type").get<std::string>();
    value.label = json.at("label").get<std::string>();
    value.htmlFormatted = json.at("htmlFormatted").get<bool>();
}

void from_json(const JSON& json, LayoutComponent& value) {
    value.value = json.at("value").get<std::string>();
    value.details = platform::foundation::decodeOptional<LayoutComponentDetails>(json, "details");
    // Each nested component is read by this same function, so one bad component at any depth fails
    // the whole read.
    value.components = platform::foundation::decodeOptional<std::vector<LayoutComponent>>(json, "components");
}

void from_json(const JSON& json, FieldItem& value) {
    value.label = json.at("label").get<std::string>();
    value.layoutComponents = json.at("layoutComponents").get<std::vector<LayoutComponent>>();
}

}  // namespace hestrand
