/*
 * Implements the typed helpers on top of a store's plain text get and set. Module bookkeeping
 * passes through readJSON and writeJSON under keys built from CacheKey and an optional locale,
 * while cookies are turned into JSON objects by hand. Set and map saves, the dependency map's
 * excepted, first read the stored value back and skip the write when nothing changed.
 */
#include "Corvessa/Common/KeyValueStore.h"

#include "Corvessa/Common/CacheKey.h"
#include "Corvessa/Common/CookieName.h"
#include "Corvessa/Common/KeyValueStoreJSON.h"
#include "Corvessa/Common/Logger.h"
#include "Platform/Foundation/JSON.h"

#include <algorithm>

namespace corvessa {

using platform::foundation::JSON;
using platform::foundation::URL;

namespace {

constexpr const char* kTrue = "true";

// Saves a set or map unless it is empty or equal to what is stored.
template <class T, class Read>
void saveIfChanged(KeyValueStore& store, const std::string& key, const T& value, Read read,
                   const char* failureMessage) {
    // An empty value doesn't clear the entry: what was stored before stays.
    if (value.empty()) return;
    auto stored = read();
    // An absent or undecodable entry reads as nothing and so is always overwritten.
    if (stored && *stored == value) return;
    writeJSON(store, key, value, Logger::Subsystem::module, failureMessage);
}

// Treats a property of another JSON type like a missing one, so a numeric "Value" makes the cookie
// unreadable instead of throwing.
std::optional<std::string> stringProperty(const JSON& object, const char* key) {
    auto it = object.find(key);
    if (it == object.end() || !it->is_string()) return std::nullopt;
    return it->get<std::string>();
}

std::optional<platform::net::Cookie> cookieFromProperties(const JSON& properties) {
    if (!properties.is_object()) return std::nullopt;
    auto name = stringProperty(properties, "Name");
    auto value = stringProperty(properties, "Value");
    auto domain = stringProperty(properties, "Domain");
    auto path = stringProperty(properties, "Path");
    // Name and domain must be non-empty, whereas value and path need only be present and may be
    // empty strings.
    if (!name || name->empty() || !value || !domain || domain->empty() || !path) return std::nullopt;
    platform::net::Cookie cookie;
    cookie.name = *name;
    cookie.value = *value;
    cookie.domain = *domain;
    cookie.path = *path;
    auto secure = properties.find("Secure");
    if (secure != properties.end()) {
        // Accepts a JSON boolean, as saveCookies writes it, or text. Of texts only "TRUE" and
        // "true" mean secure, so "True" gives false; a missing property or another type leaves the
        // Cookie default.
        if (secure->is_boolean()) {
            cookie.secure = secure->get<bool>();
        } else if (secure->is_string()) {
            std::string text = secure->get<std::string>();
            cookie.secure = text == "TRUE" || text == "true";
        }
    }
    return cookie;
}

}  // namespace

// An absent entry compares unequal to "true", so a store without the flag is not production.
bool KeyValueStore::isProduction() const { return value(rawValue(CacheKey::isProduction)) == kTrue; }

void KeyValueStore::setIsProduction(bool isProduction) {
    setValue(isProduction ? kTrue : "false", rawValue(CacheKey::isProduction));
}

std::optional<std::set<std::string>> KeyValueStore::rootModules(const std::optional<Locale>& locale) const {
    return readJSON<std::set<std::string>>(*this, localizedKey(CacheKey::rootModules, locale));
}

void KeyValueStore::saveRootModules(const std::set<std::string>& specifiers, const std::optional<Locale>& locale) {
    saveIfChanged(
        *this, localizedKey(CacheKey::rootModules, locale), specifiers, [&] { return rootModules(locale); },
        "Failed to save root modules!");
}

std::optional<KeyValueStore::SpecifierURLMap> KeyValueStore::specifierURLMap(
    const std::optional<Locale>& locale) const {
    auto texts = readJSON<std::map<std::string, std::string>>(*this, localizedKey(CacheKey::specifierURLMap, locale));
    if (!texts) return std::nullopt;
    SpecifierURLMap map;
    for (const auto& [specifier, text] : *texts) {
        auto url = URL::fromString(text);
        // One text that isn't a URL discards the whole map, so callers never get a partial one.
        if (!url) return std::nullopt;
        map.emplace(specifier, *url);
    }
    return map;
}

// Turns the URLs into their absolute strings first, since those are what is stored and compared.
// The comparison reads through specifierURLMap, so a stored map with one unparsable URL counts as
// absent and is replaced.
void KeyValueStore::saveSpecifierURLMap(const SpecifierURLMap& map, const std::optional<Locale>& locale) {
    std::map<std::string, std::string> texts;
    for (const auto& [specifier, url] : map) texts.emplace(specifier, url.absoluteString());
    saveIfChanged(
        *this, localizedKey(CacheKey::specifierURLMap, locale), texts,
        [&]() -> std::optional<std::map<std::string, std::string>> {
            auto stored = specifierURLMap(locale);
            if (!stored) return std::nullopt;
            std::map<std::string, std::string> storedTexts;
            for (const auto& [specifier, url] : *stored) storedTexts.emplace(specifier, url.absoluteString());
            return storedTexts;
        },
        "Failed to save specifier URL map!");
}

KeyValueStore::RootDependencyMap KeyValueStore::rootDependencyMap() const {
    return readJSON<RootDependencyMap>(*this, rawValue(CacheKey::rootDependencyMap)).value_or(RootDependencyMap{});
}

// Skips saveIfChanged on purpose of effect: writing an empty map is how earlier dependencies get
// cleared.
void KeyValueStore::saveRootDependencyMap(const RootDependencyMap& map) {
    writeJSON(*this, rawValue(CacheKey::rootDependencyMap), map, Logger::Subsystem::module,
              "Failed to save root-to-dependencies mapping!");
}

std::optional<std::set<Locale>> KeyValueStore::additionalLocales() const {
    return readJSON<std::set<Locale>>(*this, rawValue(CacheKey::additionalLocales));
}

void KeyValueStore::saveAdditionalLocales(const std::set<Locale>& locales) {
    saveIfChanged(
        *this, rawValue(CacheKey::additionalLocales), locales, [&] { return additionalLocales(); },
        "Failed to save additional locales!");
}

std::vector<platform::net::Cookie> KeyValueStore::cookies() const {
    std::vector<platform::net::Cookie> result;
    // Looks up only the known names, so the result has at most one cookie per name and follows the
    // order of kAllCookieNames. An unreadable entry is passed over without affecting the others.
    for (CookieName name : kAllCookieNames) {
        auto text = value(rawValue(name));
        if (!text) continue;
        auto json = platform::foundation::parseJSON(*text);
        if (!json) continue;
        if (auto cookie = cookieFromProperties(*json)) result.push_back(std::move(*cookie));
    }
    return result;
}

void KeyValueStore::saveCookies(const std::vector<platform::net::Cookie>& cookies) {
    for (const auto& cookie : cookies) {
        JSON properties{{"Version", 0},          {"Name", cookie.name},
                        {"Value", cookie.value}, {"Domain", cookie.domain},
                        {"Path", cookie.path},   {"Secure", cookie.secure}};
        std::string text;
        try {
            // The strict handler throws on text that isn't valid UTF-8 instead of replacing or
            // dropping bytes, so an altered cookie value is never stored.
            text = properties.dump(-1, ' ', false, JSON::error_handler_t::strict);
        } catch (const JSON::exception&) {
            Logger::error("Failed to save cookie " + cookie.name + "!", Logger::Subsystem::bootstrap,
                          Logger::Category::cache);
            // Only this cookie is given up; its earlier entry stays and the remaining cookies are
            // still saved.
            continue;
        }
        // The key is the cookie's own name, which is where cookies() looks for the pinning names.
        setValue(text, cookie.name);
    }
}

// The count is signed, so the subtraction can go below zero and is clamped: 5 entries give 3, 1
// entry gives 0.
std::int64_t KeyValueStore::debugConsoleResourceCount() const { return std::max<std::int64_t>(count() - 2, 0); }

// Same clamping with four entries taken off: 10 entries give 6, 3 entries give 0.
std::int64_t KeyValueStore::debugConsoleModuleCount() const { return std::max<std::int64_t>(count() - 4, 0); }

}  // namespace corvessa
