// A persistent map from text keys to text values that the host hands out per store id, and the runtime's
// conventions on top of it.
//
// The pure virtual members are what a host implements; a value read back is exactly the text stored and
// the content survives relaunches. The other members are the runtime's typed helpers: the "isProduction"
// role flag, module bookkeeping (root modules and specifier-to-URL maps per locale, the root dependency
// map, the additional locales) and the server pinning cookies. Typed values are JSON written with
// `toJSONString`. Reads never fail: a missing or undecodable value reads as none (the dependency map as
// empty). A save that cannot encode logs one error line and leaves the store as it was; saving an empty or
// unchanged set or map writes nothing.
//
// Thread safety: implementations must accept each call from any thread. The helpers hold no lock: a
// read-then-write helper is not atomic, so callers that need consistency serialise their saves.
#pragma once

#include "Corvessa/Common/Locale.h"
#include "Corvessa/Export.h"
#include "Platform/Foundation/URL.h"
#include "Platform/Net/Cookie.h"

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace corvessa {

class CORVESSA_EXPORT KeyValueStore {
public:
    using SpecifierURLMap = std::map<std::string, platform::foundation::URL>;
    using RootDependencyMap = std::map<std::string, std::set<std::string>>;

    virtual ~KeyValueStore() = default;

    // The id under which the host made the store.
    virtual std::string storeID() const = 0;
    virtual bool isEmpty() const = 0;
    // All keys in no particular order; nothing when the store cannot list them.
    virtual std::optional<std::vector<std::string>> keys() const = 0;
    // Stores or replaces the value of `key`.
    virtual void setValue(const std::string& value, const std::string& key) = 0;
    // The value last stored under `key`, or nothing.
    virtual std::optional<std::string> value(const std::string& key) const = 0;
    // Removes `key`; returns whether that succeeded.
    virtual bool removeValue(const std::string& key) = 0;
    // Removes every entry, the role flag included.
    virtual void removeAll() = 0;
    virtual std::int64_t count() const = 0;
    // A run of writes made durable together. After `deferDurability()` a store may leave the writes that
    // follow not yet on disk (the disk then holds the old value or the new one, whole, and the store reads
    // each write back at once); `makeDurable()` puts them all on disk, ends the deferral and returns
    // whether that worked. The defaults suit a store whose every write is durable when it returns.
    virtual void deferDurability() {}
    virtual bool makeDurable() { return true; }

    // True only when "isProduction" holds exactly "true".
    bool isProduction() const;
    // Writes "true" or "false" under "isProduction".
    void setIsProduction(bool isProduction);

    // The root module specifiers under "rootModules" (or its localized key).
    std::optional<std::set<std::string>> rootModules(const std::optional<Locale>& locale) const;
    void saveRootModules(const std::set<std::string>& specifiers, const std::optional<Locale>& locale);

    // The specifier-to-URL map under "specifierURLMap" (or its localized key).
    std::optional<SpecifierURLMap> specifierURLMap(const std::optional<Locale>& locale) const;
    void saveSpecifierURLMap(const SpecifierURLMap& map, const std::optional<Locale>& locale);

    // "rootDependencyMap"; empty when absent or undecodable.
    RootDependencyMap rootDependencyMap() const;
    // Writes the whole map, an empty one included.
    void saveRootDependencyMap(const RootDependencyMap& map);

    // "additionalLocales": the locales loaded besides the default one.
    std::optional<std::set<Locale>> additionalLocales() const;
    void saveAdditionalLocales(const std::set<Locale>& locales);

    // The stored pinning cookies, in the order "qvmz-stream", "trellis-proxy-stream", "trellis-stream";
    // entries that are absent, not a JSON object or lack a name, value, domain or path are skipped.
    std::vector<platform::net::Cookie> cookies() const;
    // Writes each cookie under its own name as {"Version", "Name", "Value", "Domain", "Path", "Secure"}.
    void saveCookies(const std::vector<platform::net::Cookie>& cookies);

    // count() less 2 (resource stores) or less 4 (module stores), never below 0.
    std::int64_t debugConsoleResourceCount() const;
    std::int64_t debugConsoleModuleCount() const;
};

}  // namespace corvessa
