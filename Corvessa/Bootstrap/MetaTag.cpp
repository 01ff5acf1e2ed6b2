/*
 * Rewrites a meta tag's content for the device by plain text substitution, and converts tags to
 * and from JSON. The substitution knows nothing of policy syntax: a directive is extended only
 * where its name and 'self' stand side by side exactly as in the pattern. Both JSON flavours share
 * one encoder, and the hash covers the fields that equality compares, which lets the manifest
 * comparison hold tags in sets.
 */
#include "Corvessa/Bootstrap/MetaTag.h"

#include "Corvessa/Common/HashCombine.h"
#include "Platform/Foundation/JSON.h"

#include <cctype>
#include <string_view>

namespace corvessa {

using platform::foundation::JSON;

namespace {

bool equalsAt(std::string_view text, std::size_t at, std::string_view pattern, bool ignoringCase) {
    // `at` must not exceed the text's size: the subtraction is unsigned and would wrap round.
    if (text.size() - at < pattern.size()) return false;
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        char a = text[at + i], b = pattern[i];
        if (ignoringCase) {
            // std::tolower is undefined for negative values other than EOF, hence the cast through
            // unsigned char.
            a = static_cast<char>(std::tolower(static_cast<unsigned char>(a)));
            b = static_cast<char>(std::tolower(static_cast<unsigned char>(b)));
        }
        if (a != b) return false;
    }
    return true;
}

// Replaces every occurrence of `pattern` in one pass, left to right.
std::string replacingAll(std::string_view text, std::string_view pattern, std::string_view replacement,
                         bool ignoringCase) {
    std::string out;
    std::size_t i = 0;
    while (i < text.size()) {
        if (equalsAt(text, i, pattern, ignoringCase)) {
            out += replacement;
            // Skips the whole match, so the inserted text is not scanned again although it
            // contains the pattern. The pattern must not be empty, or `i` would never advance.
            i += pattern.size();
        } else {
            out += text[i++];
        }
    }
    return out;
}

}  // namespace

std::string MetaTag::overriddenContent() const {
    // "img-src 'self'; x" becomes "img-src 'self' nativeimage: ; x". No replacement contains
    // another pass's pattern, so the three passes do not affect each other.
    std::string text = replacingAll(content, "img-src 'self'", "img-src 'self' nativeimage: ", true);
    text = replacingAll(text, "style-src 'self'", "style-src 'self' https: ", false);
    return replacingAll(text, "script-src 'self'", "script-src 'self' https: ", false);
}

std::string MetaTag::description() const {
    return name.value_or("nil") + "|" + httpEquiv.value_or("nil") + "|" + content;
}

namespace {

template <class Object>
Object encoded(const MetaTag& tag) {
    Object json = Object::object();
    platform::foundation::encodeOptional(json, "httpEquiv", tag.httpEquiv);
    platform::foundation::encodeOptional(json, "name", tag.name);
    json["content"] = tag.content;
    return json;
}

}  // namespace

void to_json(JSON& json, const MetaTag& tag) { json = encoded<JSON>(tag); }

void to_json(platform::foundation::OrderedJSON& json, const MetaTag& tag) {
    json = encoded<platform::foundation::OrderedJSON>(tag);
}

void from_json(const JSON& json, MetaTag& tag) {
    tag.httpEquiv = platform::foundation::decodeOptional<std::string>(json, "httpEquiv");
    tag.name = platform::foundation::decodeOptional<std::string>(json, "name");
    // Read last and required: when this throws, the two optional fields have already been
    // overwritten.
    tag.content = json.at("content").get<std::string>();
}

}  // namespace corvessa

std::size_t std::hash<corvessa::MetaTag>::operator()(const corvessa::MetaTag& tag) const noexcept {
    std::size_t seed = 0;
    corvessa::hashCombine(seed, tag.httpEquiv);
    corvessa::hashCombine(seed, tag.name);
    corvessa::hashCombine(seed, tag.content);
    return seed;
}
