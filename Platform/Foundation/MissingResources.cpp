#include "Platform/Foundation/MissingResources.h"

#include "Platform/Foundation/Bundle.h"

#include <iostream>
#include <mutex>
#include <set>
#include <string>
#include <utility>

namespace platform::foundation {

namespace {

// Where a resource was missed ("<bundle folder>/<table>" or the bundle folder) and what was missed.
using Miss = std::pair<std::string, std::string>;

struct Misses {
    std::mutex mutex;
    std::set<Miss> keys;
    std::set<Miss> images;
};

Misses& misses() {
    static Misses shared;
    return shared;
}

std::string bundleName(const Bundle& bundle) {
    const auto& folder = bundle.bundlePath();
    return folder.empty() ? std::string("(no bundle)") : folder.filename().string();
}

// `text` as a log line may show it: control characters as "?", at most 200 bytes.
std::string shown(std::string_view text) {
    std::string line(text.substr(0, 200));
    for (char& c : line) {
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = '?';
    }
    return line;
}

// Records `miss` in `seen`; true the first time.
bool firstTime(std::set<Miss>& seen, Miss miss) {
    std::lock_guard lock(misses().mutex);
    return seen.insert(std::move(miss)).second;
}

}  // namespace

void noteMissingLocalizationKey(const Bundle& bundle, std::string_view table, std::string_view key) {
    const std::string tableName(table.empty() ? Bundle::kDefaultTable : table);
    if (!firstTime(misses().keys, {bundle.bundlePath().string() + "/" + tableName, std::string(key)})) return;
    std::clog << "localization: no text for \"" << shown(key) << "\" in the table " << tableName << " of "
              << bundleName(bundle) << std::endl;
}

void noteMissingImage(const Bundle& bundle, std::string_view name) {
    if (!firstTime(misses().images, {bundle.bundlePath().string(), std::string(name)})) return;
    std::clog << "images: no image \"" << shown(name) << "\" in " << bundleName(bundle) << std::endl;
}

std::size_t missingLocalizationKeyCount() {
    std::lock_guard lock(misses().mutex);
    return misses().keys.size();
}

std::size_t missingImageCount() {
    std::lock_guard lock(misses().mutex);
    return misses().images.size();
}

}  // namespace platform::foundation
