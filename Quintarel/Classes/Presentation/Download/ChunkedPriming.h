// One priming pass of a sync: the object types one after another, in code-point order of their names;
// each type's records in chunks of 50, one chunk after another through the destination primer
// aggregator. Beside the priming of chunk k runs only the naming of chunk k-1 (its names through the
// record-name lookup, then its identifiers and primed records kept); the last chunk is named alone
// after it is primed. A failing chunk or naming fails its type only; the pass goes on with the next
// type. Per type it keeps the progress entry current, logs one line and sends one
// "PackletObjectPriming" event.
//
// The primed records are saved after a named chunk only when a second has passed since the last save
// (the store's throttle; what it leaves unsaved the saver writes at the process's exit), and always after
// a type's last chunk.
//
// Thread safety: everything runs on the primer's serial queue (`Context::queue`); answers of the
// aggregator and the lookup are carried back to it. REQUIRES: run is called on that queue.
#pragma once

#include "Almsbury/AggregatorService/DestinationPrimerAggregatorService.h"
#include "Platform/Dispatch/DispatchQueue.h"
#include "Platform/Foundation/Clock.h"
#include "Platform/Foundation/Error.h"
#include "Quintarel/Classes/Domain/Models/PackletModel.h"
#include "Quintarel/Classes/Presentation/Download/PrimedIdentifiers.h"
#include "Quintarel/Classes/Presentation/Download/PrimedRecordBookkeeping.h"
#include "Quintarel/Classes/Presentation/Download/PrimedRecords.h"
#include "Quintarel/Classes/Presentation/Download/PrimedRecordsSaver.h"
#include "Quintarel/Classes/Presentation/Download/PrimingProgressStatus.h"
#include "Quintarel/Classes/Services/RecordNameDastrelExecuting.h"
#include "Quintarel/Export.h"
#include "Tessaline/PlatformAPI.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace quintarel {

class QUINTAREL_EXPORT ChunkedPriming : public std::enable_shared_from_this<ChunkedPriming> {
public:
    static constexpr std::size_t kChunkSize = 50;

    // What a pass reads and writes; all of it belongs to the primer.
    struct Context {
        std::shared_ptr<platform::dispatch::DispatchQueue> queue;
        // May be empty; its logger, service provider (schema service) and instrumentation are used when
        // present.
        std::shared_ptr<tessaline::PlatformAPI> api;
        std::shared_ptr<almsbury::DestinationPrimerAggregatorService> aggregator;
        // May be empty: then every naming fails with noDastrelData.
        std::shared_ptr<const RecordNameDastrelExecuting> names;
        std::shared_ptr<PrimingProgressStatus> progress;
        std::shared_ptr<PrimedIdentifiers> primedIds;
        std::shared_ptr<PrimedRecords> primedRecords;
        // Saves `primedRecords`.
        std::shared_ptr<PrimedRecordsSaver> saver;
        std::shared_ptr<platform::foundation::Clock> clock;
        std::function<void()> notifyProgress;
        std::function<void()> notifyPrimedRecords;
    };

    // Starts the pass over `primingRecords` (object type to groups of records; the groups of a type are
    // joined in their map order) and calls `completion` on the queue when the last type is done.
    static void run(Context context, const PackletModel::PrimingRecords& primingRecords,
                    std::optional<std::string> transactionID, std::function<void()> completion);

    // The records of each type: its groups joined in order.
    static std::map<std::string, std::vector<PrimingRecord>> recordsByType(
        const PackletModel::PrimingRecords& primingRecords);

    ChunkedPriming(const ChunkedPriming&) = delete;
    ChunkedPriming& operator=(const ChunkedPriming&) = delete;

    // Public for make_shared only.
    ChunkedPriming(Context context, std::map<std::string, std::vector<PrimingRecord>> records,
                   std::optional<std::string> transactionID, std::function<void()> completion);

private:
    struct TypeRun {
        std::string objectType;
        std::vector<std::vector<PrimingRecord>> chunks;
        std::int64_t total = 0;
        std::int64_t counted = 0;
        std::int64_t startMilliseconds = 0;
    };
    using Done = std::function<void(platform::foundation::ErrorPtr)>;

    void start();
    void startType(std::size_t index);
    void primeChunk(std::size_t index);
    void chunkPrimed(std::size_t index, platform::foundation::ErrorPtr error);
    void lastChunkNamed(platform::foundation::ErrorPtr error);
    void runChunkGroup(std::size_t index, Done done);
    void nameChunk(const std::vector<PrimingRecord>& chunk, Done done);
    // Frees the chunk's entries once it is named, so a pass holds only the chunks still in flight.
    void releaseChunk(std::size_t index);
    // Saves the primed records: now, or when throttled only if the store's second has passed.
    void saveRecords(bool throttled);
    void typeFailed(platform::foundation::ErrorPtr error);
    void typeDone(bool success, const std::string& message);
    void sendEvent(bool success, const std::string& message);

    std::shared_ptr<PrimingCategoryProgressStatus> entry() const;
    std::int64_t nowMilliseconds() const;

    const Context context_;
    // Each type's list moves into its run when the type starts.
    std::map<std::string, std::vector<PrimingRecord>> records_;
    const std::optional<std::string> transactionID_;
    const std::function<void()> completion_;
    std::vector<std::string> order_;
    std::size_t typeIndex_ = 0;
    TypeRun type_;
    // What is known of the current type's notes and identifiers between its chunks.
    bookkeeping::NoteIndex notes_;
    bool identifiersSorted_ = false;
};

}  // namespace quintarel
