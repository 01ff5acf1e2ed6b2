// Keeps the primed notes across launches: the whole map in the platform cache under
// "Quintarel.PrimedRecords" as {"records": {<object type>: [<note>...]}}.
//
// Saving after every primed chunk would make a sync cost the square of its size, so the primer saves
// after a chunk only through saveAfterChunk, which writes when at least a second has passed since the
// last write, and calls save after a type's last chunk and at the sync's end. A killed process loses
// at most the notes of the last second, which the next sync primes again. Each save encodes again only
// the object types whose notes changed since the last one, and in them only the changed notes
// (PrimedRecordsText); the text is handed to the cache in its pieces, in one save (savePieces), so that the
// host's file cache writes it without a joined copy. When no note changed
// since the last save (or since restore() read the text back), the store writes nothing if the cache holds
// that very text: it knows so from the entry's revision (tessaline::Cache::revision) when it is still the
// one of that save or read, and else reads the entry back and compares. So a sync that changed no note
// costs neither a write nor, with a cache that keeps revisions, a read; an entry that a failed write, a
// clear of the shared cache (the host's reset) or another writer changed is written again. The store is the
// only writer of its key.
//
// Thread safety: none: its calls come one at a time, and one that overlaps another aborts, naming the
// function, in builds without NDEBUG (Platform/Dispatch/QueueAssertion.h). Its owner, PrimedRecordsSaver,
// orders them under its lock: they come from the primer's serial queue and, in the exit's drain, from the
// exiting thread, whichever thread that is.
#pragma once

#include "Platform/Foundation/Clock.h"
#include "Quintarel/Classes/Presentation/Download/PrimedRecordBookkeeping.h"
#include "Quintarel/Classes/Presentation/Download/PrimedRecords.h"
#include "Quintarel/Classes/Presentation/Download/PrimedRecordsText.h"
#include "Quintarel/Export.h"
#include "Tessaline/Cache.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

namespace quintarel {

class QUINTAREL_EXPORT PrimedRecordsStore {
public:
    static constexpr const char* kCacheKey = "Quintarel.PrimedRecords";

    // `cache` may be empty: then nothing is saved or restored.
    PrimedRecordsStore(std::shared_ptr<tessaline::Cache> cache, std::shared_ptr<platform::foundation::Clock> clock);
    PrimedRecordsStore(const PrimedRecordsStore&) = delete;
    PrimedRecordsStore& operator=(const PrimedRecordsStore&) = delete;

    // The stored map; nothing when there is no cache, no entry or an entry that does not decode.
    std::optional<PrimedRecordMap> restore();

    // Writes `records` now, unless they are unchanged since the last save or restore and the cache holds
    // their text. Returns whether the cache holds it. The form taking the primer's records encodes them
    // under their lock and writes after it, so readers wait for the encoding only.
    bool save(const PrimedRecordMap& records);
    bool save(const PrimedRecords& primed);

    // Writes the records when a second or more has passed since the last write (or none was made yet), as
    // save does. Returns whether the cache holds them then: false when no write was due, and when the
    // write was due but failed (the next due write, or a save, writes them again).
    bool saveAfterChunk(const PrimedRecordMap& records);
    bool saveAfterChunk(const PrimedRecords& primed);

private:
    // Held by each public call for as long as it runs; it holds nothing when another call is running.
    std::unique_lock<std::mutex> aloneOrNot();
    bool isDue() const;
    // The text of `records`, or of the primer's records (encoded under their lock), written as save says.
    bool writeRecords(const PrimedRecordMap& records);
    bool writePrimed(const PrimedRecords& primed);
    // Marks the time and, with a cache, brings the text up to date with `update` (which tells whether it
    // changed) and writes it unless it is unchanged and the cache holds it.
    bool write(const std::function<bool()>& update);
    // Whether the cache holds the text of the last update(), as its revision tells or else as read back.
    bool holdsText();

    const std::shared_ptr<tessaline::Cache> cache_;
    const std::shared_ptr<platform::foundation::Clock> clock_;
    std::optional<platform::foundation::Clock::Uptime> lastSave_;
    // The entry's revision right after the last save or read of the text; nothing when the cache gave none.
    std::optional<std::uint64_t> revision_;
    PrimedRecordsText text_;
    std::mutex calls_;  // held by the call running, to check that calls do not overlap
};

}  // namespace quintarel
