/*
 * Turns the manifest's JSON into values and derives what booting needs from them: the modules to
 * have cached, the mapping endpoint and the meta tags without the nonce. Decoding checks the
 * container shapes first and reports a mismatch as the JSON library's type error. The endpoint
 * rewrite and the nonce removal share one text replacement helper, and the derived results are new
 * values that leave the manifest as it was.
 */
#include "Corvessa/Bootstrap/Manifest.h"

#include "Corvessa/Common/URLResolution.h"
#include "Platform/Foundation/JSON.h"

namespace corvessa {

using platform::foundation::JSON;
using platform::foundation::URL;

namespace {

constexpr std::string_view kMappingPathMarker = "/mp/";
constexpr std::string_view kBundlingMappingPath = "/bi/3_A,B,O,S,EG,JLMT,C,D,F,H,I,K,N,P,Q,R/mp/";

std::string replacingAll(const std::string& text, std::string_view pattern, std::string_view replacement) {
    // An empty pattern matches at every position without moving forward, so the loop below would
    // never end; an empty nonce arrives here this way.
    if (pattern.empty()) return text;
    std::string out;
    std::size_t from = 0;
    for (std::size_t at = text.find(pattern); at != std::string::npos; at = text.find(pattern, from)) {
        out.append(text, from, at - from);
        out += replacement;
        // The search resumes behind the match in the source text, so inserted text is not scanned
        // again. That matters for the bundling path, which itself contains "/mp/".
        from = at + pattern.size();
    }
    // Copies what follows the last match, or the whole text when nothing matched.
    out.append(text, from, std::string::npos);
    return out;
}

// The result refers into `json`, which must outlive it. A missing key throws from at(), another
// type from the check here.
const JSON& requiredArray(const JSON& json, const char* key) {
    const JSON& member = json.at(key);
    if (!member.is_array()) throw JSON::type_error::create(302, std::string(key) + " is not an array", &json);
    return member;
}

}  // namespace

// Preload modules come first, then the bootstrap module, then the workers' modules. A module named
// in two places stays in the list twice.
std::vector<ModuleReference> Manifest::requiredBootstrapModules() const {
    std::vector<ModuleReference> modules = preloadModules;
    modules.push_back(bootstrapModule);
    for (const auto& [name, module] : workers) modules.push_back(module);
    return modules;
}

std::optional<Endpoint> Manifest::mappingEndpoint(const URL& baseURL, bool useBundling) const {
    auto uri = endpoints.uri(EndpointConfiguration::EndpointID::mapping);
    if (!uri) return std::nullopt;
    // With bundling "/a/mp/b" becomes "/a", the bundling path, then "b"; a URI without the marker
    // stays as it is. The swap is made on the raw text, before it is resolved against the base
    // URL.
    std::string text = useBundling ? replacingAll(*uri, kMappingPathMarker, kBundlingMappingPath) : *uri;
    auto url = makeURL(text, baseURL);
    if (!url) return std::nullopt;
    return Endpoint(std::move(*url), endpoints.modifiers);
}

std::optional<std::vector<MetaTag>> Manifest::sanitizedMeta() const {
    if (!nonce || !meta) return meta;
    std::vector<MetaTag> tags;
    // Each tag is taken by value, so cutting the nonce out of its content does not alter the
    // manifest's own tag.
    for (MetaTag tag : *meta) {
        tag.content = replacingAll(tag.content, *nonce, "");
        tags.push_back(std::move(tag));
    }
    return tags;
}

namespace {

template <class Object>
Object encoded(const Manifest& manifest) {
    Object json{{"applicationVersion", manifest.applicationVersion},
                {"resources", manifest.resources},
                {"endpoints", manifest.endpoints},
                {"bootstrapModule", manifest.bootstrapModule},
                {"preloadModules", manifest.preloadModules},
                {"workers", manifest.workers}};
    platform::foundation::encodeOptional(json, "meta", manifest.meta);
    platform::foundation::encodeOptional(json, "nonce", manifest.nonce);
    return json;
}

}  // namespace

void to_json(JSON& json, const Manifest& manifest) { json = encoded<JSON>(manifest); }

void to_json(platform::foundation::OrderedJSON& json, const Manifest& manifest) {
    json = encoded<platform::foundation::OrderedJSON>(manifest);
}

// Members are assigned one by one, so an error at "workers" leaves the earlier ones already
// replaced; use the manifest only after decoding returns normally.
void from_json(const JSON& json, Manifest& manifest) {
    manifest.applicationVersion = json.at("applicationVersion").get<std::string>();
    manifest.resources = requiredArray(json, "resources").get<std::vector<ResourceMetadata>>();
    manifest.endpoints = json.at("endpoints").get<EndpointConfiguration>();
    manifest.bootstrapModule = json.at("bootstrapModule").get<ModuleReference>();
    manifest.preloadModules = requiredArray(json, "preloadModules").get<std::vector<ModuleReference>>();
    const JSON& workers = json.at("workers");
    // The explicit check is needed because the library would also read an array of pairs as a map.
    if (!workers.is_object()) throw JSON::type_error::create(302, "workers is not an object", &json);
    manifest.workers = workers.get<std::map<std::string, ModuleReference>>();
    auto meta = json.find("meta");
    // An absent or null "meta" is accepted, and any other value that is not an array is an error.
    if (meta != json.end() && !meta->is_null() && !meta->is_array()) {
        throw JSON::type_error::create(302, "meta is not an array", &json);
    }
    manifest.meta = platform::foundation::decodeOptional<std::vector<MetaTag>>(json, "meta");
    manifest.nonce = platform::foundation::decodeOptional<std::string>(json, "nonce");
}

}  // namespace corvessa
