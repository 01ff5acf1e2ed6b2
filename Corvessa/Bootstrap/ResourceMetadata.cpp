/*
 * Converts page resources to JSON, to a log description and to a hash. In JSON the type is a media
 * type, while descriptions use the short form, so the two spellings must not be mixed.
 */
#include "Corvessa/Bootstrap/ResourceMetadata.h"

#include "Corvessa/Common/HashCombine.h"
#include "Platform/Foundation/JSON.h"

namespace corvessa {

using platform::foundation::JSON;

// A script at "a.js" gives "a.js (js)"; the manifest comparison logs this text.
std::string ResourceMetadata::description() const {
    return source + " (" + (type == ResourceType::js ? "js" : "css") + ")";
}

namespace {

template <class Object>
Object encoded(const ResourceMetadata& resource) {
    return Object{{"type", resource.type == ResourceMetadata::ResourceType::js ? "text/javascript" : "text/css"},
                  {"src", resource.source}};
}

}  // namespace

void to_json(JSON& json, const ResourceMetadata& resource) { json = encoded<JSON>(resource); }

void to_json(platform::foundation::OrderedJSON& json, const ResourceMetadata& resource) {
    json = encoded<platform::foundation::OrderedJSON>(resource);
}

void from_json(const JSON& json, ResourceMetadata& resource) {
    std::string type = json.at("type").get<std::string>();
    // The match is exact: "Text/CSS" or "text/css; charset=utf-8" throws below, which makes the
    // decoding of the whole manifest fail.
    if (type == "text/javascript") {
        resource.type = ResourceMetadata::ResourceType::js;
    } else if (type == "text/css") {
        resource.type = ResourceMetadata::ResourceType::css;
    } else {
        throw JSON::other_error::create(501, "unknown resource type " + type, &json);
    }
    resource.source = json.at("src").get<std::string>();
}

}  // namespace corvessa

std::size_t std::hash<corvessa::ResourceMetadata>::operator()(
    const corvessa::ResourceMetadata& resource) const noexcept {
    std::size_t seed = 0;
    // The type takes part as well, so one source listed as script and as stylesheet counts as two
    // resources in a set.
    corvessa::hashCombine(seed, static_cast<int>(resource.type));
    corvessa::hashCombine(seed, resource.source);
    return seed;
}
