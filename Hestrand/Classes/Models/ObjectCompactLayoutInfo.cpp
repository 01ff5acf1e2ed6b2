/*
 * Turns layout JSON into the flat field list, whichever of two forms it arrives in, and wraps such
 * layouts for the cache and for the whole answer. Reading tries the flat form first and falls back
 * to flattening field items. Writing produces the flat form alone, so a cached entry comes back
 * through the first path.
 */
#include "Hestrand/Classes/Models/ObjectCompactLayoutInfo.h"

#include "Platform/Foundation/JSON.h"

namespace hestrand {

using platform::foundation::JSON;

namespace {

// Collects into a local list, so a throw part way through leaves the caller's layout untouched. If
// the third element is bad, the two already read are dropped and the fallback starts from an empty
// list.
std::vector<std::shared_ptr<CompactLayoutField>> flatFields(const JSON& json) {
    std::vector<std::shared_ptr<CompactLayoutField>> fields;
    for (const auto& element : json.at("layoutFields").get_ref<const JSON::array_t&>()) {
        fields.push_back(CompactLayoutField::fromJSON(element));
    }
    return fields;
}

}  // namespace

ObjectCompactLayoutInfo ObjectCompactLayoutInfo::fromJSON(const JSON& json) {
    ObjectCompactLayoutInfo info;
    // Read before the try block because both forms need it; a missing object type fails at once
    // without trying the second form.
    info.objectType = json.at("objectType").get<std::string>();
    try {
        info.layoutFields = flatFields(json);
        return info;
    } catch (const JSON::exception&) {
        // Not the flat form: read the server form below.
    }
    for (const auto& item : json.at("fieldItems").get<std::vector<FieldItem>>()) {
        // The item's label goes to every component directly under it. An item "Address" whose
        // components are labelled "Street" and "City" in their details gives two fields, both
        // labelled "Address".
        auto fields = layoutFieldsFor(item.layoutComponents, item.label);
        info.layoutFields.insert(info.layoutFields.end(), fields.begin(), fields.end());
    }
    return info;
}

JSON ObjectCompactLayoutInfo::toJSON() const {
    JSON fields = JSON::array();
    for (const auto& field : layoutFields) fields.push_back(field->toJSON());
    return JSON{{"objectType", objectType}, {"layoutFields", std::move(fields)}};
}

std::vector<std::shared_ptr<CompactLayoutField>> ObjectCompactLayoutInfo::layoutFieldsFor(
    const std::vector<LayoutComponent>& components, const std::optional<std::string>& label) {
    std::vector<std::shared_ptr<CompactLayoutField>> fields;
    for (const auto& component : components) {
        if (!component.details) continue;
        std::optional<std::vector<std::shared_ptr<CompactLayoutField>>> nested;
        // Passing no label lets nested fields keep the labels from their own details, which tells
        // the parts of a compound field apart.
        if (component.components) nested = layoutFieldsFor(*component.components, std::nullopt);
        const auto& details = *component.details;
        std::optional<std::string> referenceTo;
        // A field holds one reference at most, so the first type wins: ["Account", "Contact"]
        // gives "Account", and an empty array gives none.
        if (!details.referenceTo.empty()) referenceTo = details.referenceTo.front();
        fields.push_back(std::make_shared<CompactLayoutField>(
            component.value, details.type, label.value_or(details.label), std::move(referenceTo),
            details.relationshipName, details.htmlFormatted, std::move(nested)));
    }
    return fields;
}

CompactLayoutCacheEntry CompactLayoutCacheEntry::fromJSON(const JSON& json) {
    auto layout = ObjectCompactLayoutInfo::fromJSON(json.at("compactLayout"));
    const auto& time = json.at("downloadedTime");
    // Integers and floating-point numbers both pass; a time given as a string is rejected here.
    if (!time.is_number()) throw JSON::type_error::create(302, "\"downloadedTime\" must be a number", &json);
    return CompactLayoutCacheEntry{std::move(layout),
                                   platform::foundation::Date::fromSecondsSinceReferenceDate(time.get<double>())};
}

JSON CompactLayoutCacheEntry::toJSON() const {
    return JSON{{"compactLayout", compactLayout.toJSON()},
                {"downloadedTime", downloadedTime.secondsSinceReferenceDate()}};
}

CompactLayoutResults CompactLayoutResults::fromJSON(const JSON& json) {
    CompactLayoutResults results;
    // get_ref insists on an object, so an array at the top level throws. One unreadable layout
    // fails the whole answer.
    for (const auto& member : json.get_ref<const JSON::object_t&>()) {
        results.layouts.push_back(ObjectCompactLayoutInfo::fromJSON(member.second));
    }
    return results;
}

}  // namespace hestrand
