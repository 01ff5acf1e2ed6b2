// A shared in-memory view of one persisted specifier-to-URL map: one store, one optional locale.
//
// Loaded from the store at creation; `setURL` changes memory only (unless asked to save), and
// `saveMapping` writes the whole map back, so a load records every mapping it finds with a single write.
//
// Thread safety: every member may be called from any thread. Reads share a reader-writer lock and run
// side by side; a write runs alone, and a read that starts after `setURL` returned sees that write.
#pragma once

#include "Corvessa/Common/KeyValueStore.h"
#include "Corvessa/Common/Locale.h"
#include "Corvessa/Export.h"
#include "Platform/Foundation/URL.h"

#include <cstddef>
#include <memory>
#include <optional>
#include <shared_mutex>
#include <string>

namespace corvessa {

class CORVESSA_EXPORT SpecifierURLCache {
public:
    SpecifierURLCache(std::shared_ptr<KeyValueStore> store, std::optional<Locale> locale);
    SpecifierURLCache(const SpecifierURLCache&) = delete;
    SpecifierURLCache& operator=(const SpecifierURLCache&) = delete;

    std::optional<platform::foundation::URL> urlForSpecifier(const std::string& specifier) const;
    // Records `url` for `specifier`. When the map already holds exactly that URL nothing is written or
    // saved, whatever `saveImmediately` says; otherwise the entry is set and, with `saveImmediately`, the
    // whole map is saved.
    void setURL(const platform::foundation::URL& url, const std::string& specifier, bool saveImmediately);
    // Saves the whole map under the store's map key for the locale (an empty or unchanged map writes
    // nothing, as the store's conventions say).
    void saveMapping();
    bool isEmpty() const;
    std::size_t count() const;

private:
    const std::shared_ptr<KeyValueStore> store_;
    const std::optional<Locale> locale_;
    mutable std::shared_mutex mutex_;
    KeyValueStore::SpecifierURLMap map_;
};

}  // namespace corvessa
