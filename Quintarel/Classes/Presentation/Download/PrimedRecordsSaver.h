// The primer's one road to its primed-records store, which also writes at the process's exit what a sync
// cut short left unwritten.
//
// After a chunk the store writes only once a second has passed since its last write, so the records named
// since then would be lost with a sync that the end of the process cuts short, and with them every object
// type whose priming began in that second. The saver remembers that it holds such records and writes them
// in every round of the process's drains (Platform/Dispatch/ProcessExit.h): the exit's, and the one a host
// runs as it enters the background; the round then waits until the cache's writer has them on disk. A
// kill or a crash still loses at most the last second's, which the next sync primes again.
//
// Thread safety: every method may be called from any thread; one lock orders the store's calls, which
// come from the primer's queue and from the thread that runs a round of the drains.
#pragma once

#include "Platform/Dispatch/ProcessExit.h"
#include "Quintarel/Classes/Presentation/Download/PrimedRecordBookkeeping.h"
#include "Quintarel/Classes/Presentation/Download/PrimedRecords.h"
#include "Quintarel/Export.h"

#include <memory>
#include <mutex>
#include <optional>

namespace quintarel {

class PrimedRecordsStore;

class QUINTAREL_EXPORT PrimedRecordsSaver {
public:
    // A saver of `records` through `store`. It adds one drain to the process's rounds of drains, which
    // writes its unwritten records, and removes it when destroyed.
    static std::shared_ptr<PrimedRecordsSaver> make(std::shared_ptr<PrimedRecordsStore> store,
                                                    std::shared_ptr<PrimedRecords> records);
    PrimedRecordsSaver(const PrimedRecordsSaver&) = delete;
    PrimedRecordsSaver& operator=(const PrimedRecordsSaver&) = delete;

    // The stored records (PrimedRecordsStore::restore).
    std::optional<PrimedRecordMap> restore();
    // Writes the records now (PrimedRecordsStore::save); what the cache did not take is written again at
    // the exit.
    void save();
    // Writes the records when the store's second has passed; else, or when that write fails, keeps them to
    // be written by the next save or at the exit.
    void saveAfterChunk();
    // The records in memory were emptied: none of them is written at the exit, so the stored ones stay
    // as they are until the next save.
    void forgetUnsaved();
    // Writes the records if some were left unwritten.
    void saveUnsaved();

    // Public for make_shared only.
    PrimedRecordsSaver(std::shared_ptr<PrimedRecordsStore> store, std::shared_ptr<PrimedRecords> records);

private:
    const std::shared_ptr<PrimedRecordsStore> store_;
    const std::shared_ptr<PrimedRecords> records_;
    std::mutex mutex_;
    bool unsaved_ = false;  // guarded by mutex_
    // Last, so that it is destroyed first: once it is, the drain neither runs nor will.
    const platform::dispatch::ExitDrainRegistration drain_;
};

}  // namespace quintarel
