/*
 * Primes records one object type at a time and, within a type, in chunks one after another. While
 * one chunk is primed, the chunk before it is looked up and stored, so the two kinds of work
 * overlap by one chunk; the last chunk is looked up alone. A failed type is marked and reported,
 * and the pass goes on with the next; the final completion carries no error. The state in `type_`
 * belongs to the current type and is replaced by `startType`, so work on a type must end before
 * the next starts. Results hop to the context's queue before they touch shared state.
 */
#include "Quintarel/Classes/Presentation/Download/ChunkedPriming.h"

#include "Outside/Observability/SchemaData.h"
#include "Platform/Foundation/JSON.h"
#include "Quintarel/Classes/Presentation/Download/PrimedRecordBookkeeping.h"
#include "Skelmira/O11yCustomSchemaRequesting.h"
#include "Skelmira/QuillomarData.h"
#include "Tessaline/Instrumentation.h"
#include "Tessaline/Logger.h"
#include "Tessaline/Record.h"
#include "Tessaline/ServiceProvider.h"

#include <algorithm>
#include <cmath>
#include <google/protobuf/message.h>

namespace quintarel {

using platform::foundation::ErrorPtr;
using platform::foundation::Result;

namespace {

std::vector<tessaline::AnyDestination> chunkDestinations(const std::string& objectType,
                                                         const std::vector<PrimingRecord>& chunk) {
    std::vector<tessaline::AnyDestination> destinations;
    destinations.reserve(chunk.size());
    for (const auto& record : chunk) destinations.emplace_back(tessaline::Record(record->id(), objectType, std::nullopt, {}));
    return destinations;
}

// Splits in order, with a shorter last chunk: 5 records at size 2 give chunks of 2, 2 and 1. No
// records give no chunks. `size` must be above zero, or the loop would not advance.
std::vector<std::vector<PrimingRecord>> chunked(const std::vector<PrimingRecord>& records, std::size_t size) {
    std::vector<std::vector<PrimingRecord>> chunks;
    for (std::size_t start = 0; start < records.size(); start += size) {
        const auto end = std::min(start + size, records.size());
        chunks.emplace_back(records.begin() + static_cast<std::ptrdiff_t>(start),
                            records.begin() + static_cast<std::ptrdiff_t>(end));
    }
    return chunks;
}

// Runs `done` once, with the first error in the order the children finished, after `children` have.
struct ChunkGroupJoin {
    // Set to the number of children before either starts. There is no lock: children report from
    // the context's queue, and the count relies on it running one block at a time.
    int remaining;
    ErrorPtr firstError;
    std::function<void(ErrorPtr)> done;

    // An error does not end the group early. With two children the count goes 2, 1, 0 and `done`
    // runs at 0, so the slower child never works on a `type_` that has already been replaced.
    void childFinished(ErrorPtr error) {
        if (error && !firstError) firstError = std::move(error);
        if (--remaining == 0) done(firstError);
    }
};

}  // namespace

void ChunkedPriming::run(Context context, const PackletModel::PrimingRecords& primingRecords,
                         std::optional<std::string> transactionID, std::function<void()> completion) {
    // Nothing holds the pass after this method returns except the callbacks, which capture
    // `shared_from_this()`; that is why it must be made as a shared pointer.
    auto pass = std::make_shared<ChunkedPriming>(std::move(context), recordsByType(primingRecords),
                                                 std::move(transactionID), std::move(completion));
    pass->start();
}

std::map<std::string, std::vector<PrimingRecord>> ChunkedPriming::recordsByType(
    const PackletModel::PrimingRecords& primingRecords) {
    std::map<std::string, std::vector<PrimingRecord>> records;
    for (const auto& [objectType, groups] : primingRecords) {
        // Made even when a type has no groups, so such a type is still started and reported as
        // completed. Group keys are dropped: groups of 2 and 3 records become one list of 5.
        auto& list = records[objectType];
        for (const auto& [key, group] : groups) list.insert(list.end(), group.begin(), group.end());
    }
    return records;
}

ChunkedPriming::ChunkedPriming(Context context, std::map<std::string, std::vector<PrimingRecord>> records,
                               std::optional<std::string> transactionID, std::function<void()> completion)
    : context_(std::move(context)),
      records_(std::move(records)),
      transactionID_(std::move(transactionID)),
      completion_(std::move(completion)) {}

void ChunkedPriming::start() {
    context_.progress->overallStatus = PrimingStatus::inProgress();
    context_.notifyProgress();
    for (const auto& [objectType, list] : records_) order_.push_back(objectType);
    // `startType` finds each type with `at`, which throws on an unknown key, so the ordered list
    // must hold only types from `records_`.
    order_ = bookkeeping::primingOrder(std::move(order_));
    startType(0);
}

void ChunkedPriming::startType(std::size_t index) {
    // Past the last type the pass is over. With no types at all this is reached at once from
    // `start`.
    if (index >= order_.size()) {
        completion_();
        return;
    }
    typeIndex_ = index;
    // Moved out of the map, so the full list goes away when this method returns and the chunks
    // hold the remaining copies; otherwise `releaseChunk` would free little.
    const auto records = std::move(records_.at(order_[index]));
    type_ = TypeRun{order_[index], chunked(records, kChunkSize), static_cast<std::int64_t>(records.size()), 0,
                    nowMilliseconds()};
    // Built once per type from the records already kept, then passed to `keepPrimedRecords` for
    // each chunk of that type.
    notes_ = context_.primedRecords->records.read([&](const PrimedRecordMap& records) {
        const auto found = records.find(type_.objectType);
        return found == records.end() ? bookkeeping::NoteIndex{} : bookkeeping::noteIndex(found->second);
    });
    identifiersSorted_ = false;
    // A type without a progress entry is still primed; only its status is not recorded.
    if (auto progress = entry()) {
        progress->primingStatus = PrimingStatus::inProgress();
        progress->error = std::nullopt;
    }
    context_.notifyProgress();
    // An empty type has no chunk 0 to prime, so it is completed here, without a save.
    if (type_.chunks.empty()) {
        if (auto progress = entry()) progress->primingStatus = PrimingStatus::completed(context_.clock->now());
        context_.notifyProgress();
        typeDone(true, "");
        return;
    }
    primeChunk(0);
}

void ChunkedPriming::primeChunk(std::size_t index) {
    runChunkGroup(index, [self = shared_from_this(), index](ErrorPtr error) { self->chunkPrimed(index, error); });
}

// Runs when the whole group is done, so the error may come from storing the previous chunk as well
// as from priming this one; either way this chunk is not counted.
void ChunkedPriming::chunkPrimed(std::size_t index, ErrorPtr error) {
    if (error) return typeFailed(error);
    const auto size = static_cast<std::int64_t>(type_.chunks[index].size());
    if (auto progress = entry()) progress->recordsCompleted = progress->recordsCompleted.get() + size;
    context_.notifyProgress();
    if (index + 1 < type_.chunks.size()) {
        // Chunks of 2, 2 and 1 bring the count to 2, then 4, and the last one sets it to the
        // total, 5.
        type_.counted += size;
        return primeChunk(index + 1);
    }
    // Set before the last lookup, so if that lookup fails, the event still reports the full count.
    type_.counted = type_.total;
    nameChunk(type_.chunks[index], [self = shared_from_this(), index](ErrorPtr error) {
        // Must come before `lastChunkNamed`, which can go straight on to the next type; `index`
        // would then point into that type's chunks.
        self->releaseChunk(index);
        self->lastChunkNamed(error);
    });
}

// Swapping with an empty vector gives the memory back, which `clear` need not do. The slot itself
// stays, so the indexes and the number of chunks hold.
void ChunkedPriming::releaseChunk(std::size_t index) { std::vector<PrimingRecord>().swap(type_.chunks[index]); }

void ChunkedPriming::lastChunkNamed(ErrorPtr error) {
    if (error) return typeFailed(error);
    // The direct save, not the after-chunk one, so the type's last records are handed to the saver
    // before it is marked completed.
    saveRecords(false);
    if (auto progress = entry()) progress->primingStatus = PrimingStatus::completed(context_.clock->now());
    context_.notifyProgress();
    typeDone(true, "");
}

// Three chunks run as: prime 0; prime 1 and store 0; prime 2 and store 1. Chunk 2 is then stored
// by `chunkPrimed`.
void ChunkedPriming::runChunkGroup(std::size_t index, Done done) {
    const bool named = index > 0;
    auto join = std::make_shared<ChunkGroupJoin>(ChunkGroupJoin{named ? 2 : 1, nullptr, std::move(done)});
    auto queue = context_.queue;
    context_.aggregator->prime(chunkDestinations(type_.objectType, type_.chunks[index]), transactionID_,
                               [queue, join](Result<void> result) {
                                   // The result is moved to the queue whatever thread the
                                   // aggregator answers on, so both children report from the same
                                   // place.
                                   queue->async([join, error = result.error()] { join->childFinished(error); });
                               });
    if (!named) return;
    nameChunk(type_.chunks[index - 1], [self = shared_from_this(), join, index](ErrorPtr error) {
        // Release and save come before the child reports, because that report can start the next
        // group or end the type.
        self->releaseChunk(index - 1);
        if (!error) self->saveRecords(true);
        join->childFinished(error);
    });
}

// Looks the chunk up and, on the queue, stores its identifiers and records before it announces
// them. The type and the chunk are copied into the callback, so releasing the slot in `type_` does
// not affect them.
void ChunkedPriming::nameChunk(const std::vector<PrimingRecord>& chunk, Done done) {
    auto logger = context_.api ? context_.api->logger() : nullptr;
    auto queue = context_.queue;
    bookkeeping::lookUpPrimedRecordModels(
        context_.names, logger, type_.objectType, chunk,
        [self = shared_from_this(), queue, objectType = type_.objectType, chunk,
         done = std::move(done)](Result<std::vector<PrimedRecordModel>> result) mutable {
            queue->async([self, objectType, chunk, done = std::move(done), result = std::move(result)]() mutable {
                // A failed lookup leaves the stored identifiers and records untouched by this
                // chunk.
                if (result.isFailure()) return done(result.error());
                auto& context = self->context_;
                bookkeeping::keepIdentifiers(context.primedIds->records, objectType, chunk,
                                             [](const std::string& id, platform::foundation::Date stamp) {
                                                 return PrimedIdentifiers::RecordIdentifier{id, stamp};
                                             },
                                             &self->identifiersSorted_);
                context.primedRecords->records.modify([&](PrimedRecordMap& records) {
                    bookkeeping::keepPrimedRecords(records, objectType, std::move(result).value(), &self->notes_);
                });
                context.notifyPrimedRecords();
                done(nullptr);
            });
        });
}

void ChunkedPriming::saveRecords(bool throttled) {
    if (throttled) {
        context_.saver->saveAfterChunk();
    } else {
        context_.saver->save();
    }
}

// Ends only this type; records stored from its earlier chunks stay. `error` must not be null,
// since its description is read below.
void ChunkedPriming::typeFailed(ErrorPtr error) {
    const auto failure = QuintarelError::other(error);
    if (auto progress = entry()) {
        progress->error = failure;
        progress->primingStatus = PrimingStatus::error(failure);
    }
    context_.notifyProgress();
    typeDone(false, error->description());
}

void ChunkedPriming::typeDone(bool success, const std::string& message) {
    if (auto logger = context_.api ? context_.api->logger() : nullptr) {
        logger->log("PackletObjectPriming " + type_.objectType + " " + std::to_string(type_.total) + " " +
                        std::to_string(type_.counted) + " transactionID = " + transactionID_.value_or("nil"),
                    tessaline::LogLevel::debug);
    }
    // Log and event read `type_`, so they must come before `startType`, which replaces it.
    sendEvent(success, message);
    startType(typeIndex_ + 1);
}

void ChunkedPriming::sendEvent(bool success, const std::string& message) {
    const auto& provider = context_.api ? context_.api->serviceProvider() : nullptr;
    auto schema = provider ? provider->service<skelmira::O11yCustomSchemaRequesting>({"O11yCustomSchemaService", 1})
                           : nullptr;
    // Without a platform API, a registry or the schema service no event is sent, and priming goes
    // on.
    if (!schema) return;
    auto schemaMessage = schema->primingStatusSchema(
        skelmira::O11yErrorSchema{success, success ? std::nullopt : std::optional<std::string>(message)}, false,
        false, std::vector<std::string>{type_.objectType}, static_cast<std::uint32_t>(type_.total),
        static_cast<std::uint32_t>(type_.counted), 0, 0);
    tessaline::InstrumentationEvent event(
        "PackletObjectPriming",
        platform::foundation::JSON{{skelmira::QuillomarData, outside::observability::schemaDataJSON(*schemaMessage)}},
        tessaline::InstrumentationEvent::SchemaType::perf, std::nullopt,
        tessaline::InstrumentationEvent::PerfTime(type_.startMilliseconds, std::nullopt),
        tessaline::InstrumentationEvent::Page(std::nullopt, std::nullopt, "native", std::nullopt), std::nullopt,
        std::nullopt);
    // The API needs no null test here: a schema was found, and that is only possible through it.
    if (auto instrumentation = context_.api->instrumentation()) instrumentation->logEvent(event, transactionID_);
}

// The map is a copy but its values are shared pointers, so changes made through the result reach
// the status object that the progress holds. Null when the type has no entry.
std::shared_ptr<PrimingCategoryProgressStatus> ChunkedPriming::entry() const {
    const auto objects = context_.progress->objects.get();
    const auto found = objects.find(type_.objectType);
    return found == objects.end() ? nullptr : found->second;
}

std::int64_t ChunkedPriming::nowMilliseconds() const {
    // Rounds to the nearest millisecond, where a plain cast would cut off: 1234.6 gives 1235.
    return static_cast<std::int64_t>(std::llround(context_.clock->now().millisecondsSince1970()));
}

}  // namespace quintarel
