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

// Server page definitions bring keys and bundle names of their own, so what is kept is bounded: this many
// misses of each kind, each what was missed as far as the log shows it and where, as far as a path goes.
constexpr std::size_t kMaxKeptMisses = 1000;
constexpr std::size_t kShownBytes = 200;
constexpr std::size_t kMaxPathBytes = 4096;

// The misses of one kind, and whether one was left out for want of room.
struct Kept {
    std::set<Miss> misses;
    bool full = false;
};

struct Misses {
    std::mutex mutex;
    Kept keys;
    Kept images;
};

// Never destroyed: a text or image may be missed on any thread, also while the process exits.
Misses& misses() {
    static auto* shared = new Misses();
    return *shared;
}

std::string bundleName(const Bundle& bundle) {
    const auto& folder = bundle.bundlePath();
    return folder.empty() ? std::string("(no bundle)") : folder.filename().string();
}

// `text` as a log line may show it: control characters as "?", at most 200 bytes.
std::string shown(std::string_view text) {
    std::string line(text.substr(0, kShownBytes));
    for (char& c : line) {
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = '?';
    }
    return line;
}

enum class Note { first, again, firstLeftOut };

// Records the miss of `what` at `where`: first the first time, firstLeftOut for the first one that no
// longer fits, again otherwise.
Note record(Kept& kept, std::string_view where, std::string_view what) {
    Miss miss{std::string(where.substr(0, kMaxPathBytes)), std::string(what.substr(0, kShownBytes))};
    std::lock_guard lock(misses().mutex);
    if (kept.misses.contains(miss)) return Note::again;
    if (kept.misses.size() == kMaxKeptMisses) {
        return std::exchange(kept.full, true) ? Note::again : Note::firstLeftOut;
    }
    kept.misses.insert(std::move(miss));
    return Note::first;
}

}  // namespace

void noteMissingLocalizationKey(const Bundle& bundle, std::string_view table, std::string_view key) {
    const std::string tableName(table.empty() ? Bundle::kDefaultTable : table);
    switch (record(misses().keys, bundle.bundlePath().string() + "/" + tableName, key)) {
        case Note::first:
            std::clog << "localization: no text for \"" << shown(key) << "\" in the table " << shown(tableName)
                      << " of " << shown(bundleName(bundle)) << std::endl;
            break;
        case Note::firstLeftOut:
            std::clog << "localization: " << kMaxKeptMisses << " texts are missing; no more are logged" << std::endl;
            break;
        case Note::again: break;
    }
}

void noteMissingImage(const Bundle& bundle, std::string_view name) {
    switch (record(misses().images, bundle.bundlePath().string(), name)) {
        case Note::first:
            std::clog << "images: no image \"" << shown(name) << "\" in " << shown(bundleName(bundle)) << std::endl;
            break;
        case Note::firstLeftOut:
            std::clog << "images: " << kMaxKeptMisses << " images are missing; no more are logged" << std::endl;
            break;
        case Note::again: break;
    }
}

std::size_t missingLocalizationKeyCount() {
    std::lock_guard lock(misses().mutex);
    return misses().keys.misses.size();
}

std::size_t missingImageCount() {
    std::lock_guard lock(misses().mutex);
    return misses().images.misses.size();
}

}  // namespace platform::foundation
