// The key-value blob store that the host hands to plugins and services, shared by all of them: each
// keeps its entries under keys of its own choosing.
//
// A `save` that answers true means a later `load` of the key yields those bytes; `load` yields nothing
// for a key never saved, or removed, or cleared.
//
// How a save reaches the storage is the caller's to say (as LevelDB's WriteOptions::sync): `save` and
// `savePieces` return once the blob is stored, and answer whether it was; `saveHandedOver` returns at once,
// for a caller that must not wait for the storage (the main thread never waits for the disk), and answers
// later through its completion.
//
// Thread safety: implementations accept calls from any thread.
#pragma once

#include "Platform/Foundation/Data.h"
#include "Tessaline/Export.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace tessaline {

class TESSALINE_EXPORT Cache {
public:
    virtual ~Cache() = default;

    // Stores the blob under the key, replacing what was there, and returns once it is stored (on disk, for a
    // cache that keeps its blobs there). Returns true when it was stored.
    virtual bool save(const platform::foundation::Data& data, const std::string& key) = 0;
    // Stores the pieces joined as one blob under the key, as save() of the joined bytes does, with the same
    // answer. The default joins them and saves; a cache that can write them as they are (the host's file
    // cache) holds no joined copy of a large blob.
    virtual bool savePieces(std::span<const std::string_view> pieces, const std::string& key) {
        std::size_t size = 0;
        for (const auto piece : pieces) size += piece.size();
        platform::foundation::Data joined;
        joined.reserve(size);
        for (const auto piece : pieces) joined += piece;
        return save(joined, key);
    }
    // Hands the blob over to be stored under the key, and returns without waiting for the storage (once the
    // process's exit has begun, the host's file cache stores it first, as nothing may wait later). From the
    // call on, a load of the key yields `data` until a later save, remove or clear changes it, or its write
    // fails (a load then yields what the storage holds). `stored`, when given, is called once, with whether
    // the blob was stored, on whichever thread stored it (perhaps before this returns); it must not wait
    // for a queue or the main thread. The default stores it at once through save() and then calls `stored`.
    virtual void saveHandedOver(platform::foundation::Data data, const std::string& key,
                                std::function<void(bool stored)> stored = {}) {
        const bool saved = save(data, key);
        if (stored) stored(saved);
    }
    // The blob under the key, or nothing.
    virtual std::optional<platform::foundation::Data> load(const std::string& key) = 0;
    // Deletes the blob under the key. Returns true when it was removed.
    virtual bool remove(const std::string& key) = 0;
    // Deletes every blob.
    virtual void clear() = 0;

    // A number for what the entry of `key` holds now, as far as the cache can tell: it stays the same while
    // the entry keeps those bytes, and is another number or nothing once a save, a remove or a clear (here
    // or through another cache over the same storage) changed them. Nothing when the cache cannot tell, as
    // the default. The key's only writer takes it right after a save or a load, to know later that the
    // entry still holds what it saved or read without reading the entry back.
    virtual std::optional<std::uint64_t> revision([[maybe_unused]] const std::string& key) { return std::nullopt; }
};

}  // namespace tessaline
