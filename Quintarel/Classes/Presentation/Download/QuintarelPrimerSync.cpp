// The sync cycle of QuintarelPrimer: full or delta, the priming list, the delta and the outcome.
#include "Quintarel/Classes/Presentation/Download/QuintarelPrimer.h"

#include "Almsbury/AggregatorService/DestinationPrimerAggregatorService.h"
#include "Outside/Observability/SchemaData.h"
#include "Platform/Foundation/JSON.h"
#include "Quintarel/Classes/Domain/Models/UnmatchedById.h"
#include "Quintarel/Classes/Network/PackletPager.h"
#include "Quintarel/Classes/Presentation/Download/ChunkedPriming.h"
#include "Quintarel/Classes/Presentation/Download/LastSyncTime.h"
#include "Quintarel/Classes/Presentation/Download/PrimedRecordsSaver.h"
#include "Quintarel/Classes/Services/PackletDataService.h"
#include "Quintarel/Classes/Services/PackletInfoDataService.h"
#include "Skelmira/O11yCustomSchemaRequesting.h"
#include "Skelmira/QuillomarData.h"
#include "Tessaline/Cache.h"
#include "Tessaline/Instrumentation.h"
#include "Tessaline/ServiceProvider.h"
#include "Venhallow/FeatureFlagManager.h"

#include <cmath>
#include <unordered_map>
#include <unordered_set>
#include <google/protobuf/message.h>

namespace quintarel {

using platform::foundation::ErrorPtr;
using platform::foundation::makeError;
using tessaline::InstrumentationEvent;
using tessaline::LogLevel;

namespace {

// The event starts with a start time, no end time and empty attributes; finishSync fills the
// attributes in just before the transaction stops.
InstrumentationEvent packletSyncEvent(std::int64_t startMilliseconds) {
    return InstrumentationEvent("PackletSync", platform::foundation::JSON::object(), InstrumentationEvent::SchemaType::perf,
                                std::nullopt, InstrumentationEvent::PerfTime(startMilliseconds, std::nullopt),
                                InstrumentationEvent::Page(std::nullopt, std::nullopt, "native", std::nullopt),
                                std::nullopt, std::nullopt);
}

}  // namespace

// Runs one cycle: chooses full or delta, starts the instrumentation transaction, then hands the
// chosen path a single completion that leads to finishSync. Errors from the listing and from
// primeAll both travel through that completion, so the outcome is published in one place.
void QuintarelPrimer::sync(std::function<void()> done) {
    const auto start = static_cast<std::int64_t>(std::llround(clock_->now().millisecondsSince1970()));
    auto event = packletSyncEvent(start);
    std::optional<std::string> transactionID;
    if (auto instrumentation = platformAPI_ ? platformAPI_->instrumentation() : nullptr)
        transactionID = instrumentation->startTransaction(event);
    // Decided once, before priming changes the primed identifiers the decision rests on, and kept
    // in the attributes so that finishSync reports the mode this cycle really used.
    const bool full = needsFullSync();
    primingAttributes_.isFullSync = full;
    // The captured self keeps the primer alive until the outcome is handled. The lambda is mutable
    // because it moves the event and done out of itself, so it must be called only once.
    auto finish = [self = shared_from_this(), event, transactionID, done = std::move(done)](ErrorPtr error) mutable {
        self->finishSync(std::move(error), std::move(event), transactionID, std::move(done));
    };
    if (full) {
        performFullSync(transactionID, std::move(finish));
    } else {
        performDeltaSync(transactionID, std::move(finish));
    }
}

// Publishes the outcome in a fixed order: overall status, saved records, last sync time,
// instrumentation, and the caller's done at the end.
void QuintarelPrimer::finishSync(ErrorPtr error, InstrumentationEvent event, std::optional<std::string> transactionID,
                                 std::function<void()> done) {
    progress_->overallStatus = error ? PrimingStatus::error(QuintarelError::other(error))
                                     : PrimingStatus::completed(clock_->now());
    notifyProgress();
    // Saving is asked for after a failure too, whereas the last sync time is stored only on
    // success, so a failed cycle leaves the earlier time in place.
    if (saver_) saver_->save();
    if (!error) lastSyncTime_->save();
    notifyLastSyncTime();
    const auto& provider = platformAPI_ ? platformAPI_->serviceProvider() : nullptr;
    auto schema = provider ? provider->service<skelmira::O11yCustomSchemaRequesting>({"O11yCustomSchemaService", 1})
                           : nullptr;
    // A non-null schema implies that platformAPI_ is set, which is why the instrumentation call
    // below uses it without another check. Without a transaction or the schema service the cycle
    // still ends normally, just unreported.
    if (transactionID && schema) {
        auto message = schema->primingStatusSchema(
            skelmira::O11yErrorSchema{!error, error ? std::optional<std::string>(error->description()) : std::nullopt},
            primingAttributes_.isFullSync, false, primingAttributes_.objectsList, primingAttributes_.totalRecords, 0, 0,
            0);
        event.attributes =
            platform::foundation::JSON{{skelmira::QuillomarData, outside::observability::schemaDataJSON(*message)}};
        if (auto instrumentation = platformAPI_->instrumentation()) instrumentation->stopTransaction(*transactionID, event);
    }
    done();
}

// A full sync is due when the flag is on or when no object type has a primed identifier. Types
// with empty lists do not count: {A: [], B: []} gives a full sync, {A: [], B: [x]} a delta.
bool QuintarelPrimer::needsFullSync() const {
    const auto& provider = platformAPI_ ? platformAPI_->serviceProvider() : nullptr;
    auto flags = provider ? provider->service<venhallow::FeatureFlagManager>() : nullptr;
    if (flags && flags->value(kFullSyncFlag)) return true;
    for (const auto& [objectType, ids] : primedIds_->records)
        if (!ids.empty()) return false;
    return true;
}

// Every listed type gets a fresh progress entry before anything is primed, and the whole list then
// goes to primeAll without being compared with the primed identifiers.
void QuintarelPrimer::performFullSync(std::optional<std::string> transactionID, Done done) {
    progress_->overallStatus = PrimingStatus::inProgress();
    notifyProgress();
    getPackletItems([self = shared_from_this(), transactionID, done = std::move(done)](
                        std::shared_ptr<PackletModel> packlet, ErrorPtr error) mutable {
        if (error) return done(error);
        // The entries must exist before loadObjectInfo, which fills in only the types it finds in
        // the progress map.
        for (const auto& [objectType, records] : ChunkedPriming::recordsByType(packlet->primingRecords()))
            self->setNewEntry(objectType, static_cast<std::int64_t>(records.size()));
        self->notifyProgress();
        self->loadObjectInfo(packlet);
        self->primeAll(packlet->primingRecords(), transactionID, std::move(done));
    });
}

// Compares the server's list with the primed identifiers, drops what is no longer listed, and
// primes only added and changed records. With 5 unchanged, 2 new and 1 changed record of a type, 3
// go to primeAll.
void QuintarelPrimer::performDeltaSync(std::optional<std::string> transactionID, Done done) {
    progress_->overallStatus = PrimingStatus::inProgress();
    notifyProgress();
    getPackletItems([self = shared_from_this(), transactionID, done = std::move(done)](
                        std::shared_ptr<PackletModel> packlet, ErrorPtr error) mutable {
        if (error) return done(error);
        self->loadObjectInfo(packlet);
        // The delta has to be computed before applyDelta runs, because applyDelta rewrites the
        // identifiers that the comparison reads.
        const auto deltas = self->createPackletDelta(*packlet);
        self->applyDelta(deltas);
        self->saver_->save();
        self->notifyPrimedRecords();
        PackletModel::PrimingRecords toPrime;
        for (const auto& [objectType, delta] : deltas) {
            auto records = delta.recordsToAdd;
            records.insert(records.end(), delta.recordsToUpdate.begin(), delta.recordsToUpdate.end());
            // A type that already has an entry keeps it, and createObjectDelta has already
            // refreshed its total; only a type without one is given a new entry here.
            if (!self->progress_->objects.get().contains(objectType)) {
                self->setNewEntry(objectType, static_cast<std::int64_t>(records.size()));
                self->notifyProgress();
            }
            // The delta holds one flat list per type, so the records go under a single inner
            // group, for which the type's own name serves as key.
            toPrime[objectType][objectType] = std::move(records);
        }
        self->primeAll(toPrime, transactionID, std::move(done));
    });
}

// Narrows the bookkeeping to what the server still lists. Records to update keep their old stamp until
// their chunk is recorded, so a chunk that fails is primed again by the next sync.
void QuintarelPrimer::applyDelta(const std::map<std::string, ObjectDelta>& deltas) {
    // Identifiers and records are narrowed in the same pass. Example: primed a@1, b@1, c@1 and
    // listed a@1, b@2, d@1 leave a@1 and b@1; c is dropped from both, and d is not entered here
    // because it has not been primed yet.
    primedRecords_->records.modify([&](PrimedRecordMap& records) {
        for (auto it = primedIds_->records.begin(); it != primedIds_->records.end();) {
            const auto found = deltas.find(it->first);
            // A type absent from the deltas is one the server no longer lists, so its records and
            // identifiers both go. The erase returns the next iterator, hence the continue past
            // the increment.
            if (found == deltas.end()) {
                records.erase(it->first);
                it = primedIds_->records.erase(it);
                continue;
            }
            const auto& delta = found->second;
            // A record to update keeps the stamp of its id's first identifier.
            std::unordered_map<std::string, platform::foundation::Date> oldStamps;
            for (const auto& identifier : it->second) oldStamps.try_emplace(identifier.id, identifier.sysModStamp);
            PrimedIdentifiers::Identifiers kept;
            std::unordered_set<std::string> listed;
            for (const auto& record : delta.recordsToKeep) {
                kept.push_back({record->id(), record->systemModstamp()});
                listed.insert(record->id());
            }
            for (const auto& record : delta.recordsToUpdate) {
                // The at() lookup finds its id, since createObjectDelta puts a record in
                // recordsToUpdate only after matching it to an identifier of this same list.
                kept.push_back({record->id(), oldStamps.at(record->id())});
                listed.insert(record->id());
            }
            it->second = std::move(kept);
            if (auto primed = records.find(it->first); primed != records.end())
                std::erase_if(primed->second.edit(), [&](const PrimedRecordModel& model) { return !listed.contains(model.id); });
            ++it;
        }
    });
}

// Reads the server's list and passes it on from queue_. Without a network the completion is called
// directly on the caller's thread, with a null packlet and an error, so callers must check the
// error before touching the packlet.
void QuintarelPrimer::getPackletItems(std::function<void(std::shared_ptr<PackletModel>, ErrorPtr)> done) {
    auto network = platformAPI_ ? platformAPI_->network() : nullptr;
    if (!network) {
        log("No network API available", LogLevel::error);
        return done(nullptr, makeError(QuintarelError::unknown()));
    }
    PackletPager::read(network, [self = shared_from_this(), done = std::move(done)](
                                    std::shared_ptr<PackletModel> packlet, ErrorPtr error) mutable {
        // The pager's answer is moved onto queue_ before the cache or the primer's state is
        // touched. The list is cached first, so done runs after the cache step.
        self->queue_->async([self, packlet, error, done = std::move(done)] {
            if (!error) self->savePackletInCache(*packlet);
            done(packlet, error);
        });
    });
}

void QuintarelPrimer::savePackletInCache(const PackletModel& packlet) {
    if (!platformAPI_) return;
    if (!platformAPI_->cache()) return log("Unable to save Packlet! Platform API is lacking features", LogLevel::error);
    // A list that the cache holds as it is (a sync in which nothing changed) is not written again. The
    // cache is shared and anyone may clear it (the host's reset does), so it is read, not remembered.
    const auto& cache = platformAPI_->cache();
    const auto text = packlet.encodedText();
    if (cache->load(PackletDataService::cacheKey) == text) return;
    cache->save(text, PackletDataService::cacheKey);
}

// Only types the server lists get a delta, even an empty one; applyDelta relies on this to
// recognise types that have disappeared.
std::map<std::string, ObjectDelta> QuintarelPrimer::createPackletDelta(const PackletModel& packlet) {
    std::map<std::string, ObjectDelta> deltas;
    // Stands in for a type with no primed identifiers, which makes all its server records
    // additions.
    const PrimedIdentifiers::Identifiers none;
    for (const auto& [objectType, groups] : packlet.primingRecords()) {
        const auto found = primedIds_->records.find(objectType);
        deltas[objectType] =
            createObjectDelta(objectType, found == primedIds_->records.end() ? none : found->second, packlet);
    }
    return deltas;
}

// Sorts each server record into add, keep or update by id and then by stamp. Each identifier is
// matched at most once: if x is primed once and listed twice, the first is kept or updated and the
// second counts as an addition.
ObjectDelta QuintarelPrimer::createObjectDelta(const std::string& objectType,
                                               const PrimedIdentifiers::Identifiers& records,
                                               const PackletModel& packlet) {
    auto serverRecords = PackletModel::allRecordRepresentations(&packlet.primingRecords(), objectType)
                             .value_or(std::vector<PrimingRecord>{});
    // A server record matches the first primed identifier of its id not matched yet.
    UnmatchedById unmatched(records, [](const auto& identifier) -> const std::string& { return identifier.id; });
    ObjectDelta delta{objectType, {}, {}, {}};
    for (const auto& record : serverRecords) {
        const auto place = unmatched.take(record->id());
        if (!place) {
            delta.recordsToAdd.push_back(record);
            continue;
        }
        auto& list =
            records[*place].sysModStamp == record->systemModstamp() ? delta.recordsToKeep : delta.recordsToUpdate;
        list.push_back(record);
    }
    // This is a copy of the map, but its values are shared pointers, so writing the total through
    // it reaches the live progress entry. The total covers all listed records, not just those
    // still to be primed.
    const auto objects = progress_->objects.get();
    if (auto entry = objects.find(objectType); entry != objects.end())
        entry->second->totalRecords = static_cast<std::int64_t>(serverRecords.size());
    notifyProgress();
    return delta;
}

// Runs beside the priming, which does not wait for it. The answer is moved to queue_ and applied
// to the entries present at that moment; a type without info has its objectInfo set to empty.
void QuintarelPrimer::loadObjectInfo(std::shared_ptr<PackletModel> packlet) {
    if (!packletInfoDataService_) return;
    packletInfoDataService_->createObjectInfoMap(packlet->objectTypes(), [self = shared_from_this()] {
        self->queue_->async([self] {
            for (const auto& [objectType, entry] : self->progress_->objects.get()) {
                auto info = self->packletInfoDataService_->getObjectInfo(objectType);
                entry->objectInfo = info;
                self->log("Object type " + objectType + ", creatable --> " +
                              (info ? (info->createable ? "true" : "false") : "nil"),
                          LogLevel::info);
            }
            self->notifyProgress();
        });
    });
}

// Records the totals for instrumentation and hands the records to the chunked run. Its completion
// carries no error, so past this point the cycle ends as completed; only a missing aggregator
// makes this method fail.
void QuintarelPrimer::primeAll(const PackletModel::PrimingRecords& primingRecords,
                               std::optional<std::string> transactionID, Done done) {
    const auto& provider = platformAPI_ ? platformAPI_->serviceProvider() : nullptr;
    auto aggregator = provider ? provider->service<almsbury::DestinationPrimerAggregatorService>(
                                     almsbury::DestinationPrimerAggregatorService::serviceIdentifier())
                               : nullptr;
    if (!aggregator) return done(makeError(QuintarelError::noPrimer()));
    const auto byType = ChunkedPriming::recordsByType(primingRecords);
    std::uint32_t total = 0;
    // Started afresh, so that types from an earlier cycle do not pile up in the report.
    primingAttributes_.objectsList = std::vector<std::string>{};
    for (const auto& [objectType, records] : byType) {
        total += static_cast<std::uint32_t>(records.size());
        primingAttributes_.objectsList->push_back(objectType);
    }
    primingAttributes_.totalRecords = total;
    ChunkedPriming::Context context{queue_,
                                    platformAPI_,
                                    std::move(aggregator),
                                    recordNameExecutor_,
                                    progress_,
                                    primedIds_,
                                    primedRecords_,
                                    saver_,
                                    clock_,
                                    [weak = weak_from_this()] {
                                        // The weak pointer keeps a context that outlives the cycle
                                        // from prolonging the primer's life; a late call then does
                                        // nothing.
                                        if (auto self = weak.lock()) self->notifyProgress();
                                    },
                                    [weak = weak_from_this()] {
                                        if (auto self = weak.lock()) self->notifyPrimedRecords();
                                    }};
    ChunkedPriming::run(std::move(context), primingRecords, std::move(transactionID),
                        [done = std::move(done)] { done(nullptr); });
}

// Replaces any entry the type already has, resetting its count to 0, its status to never primed
// and its object info to empty. The changed copy of the map is assigned back as a whole.
void QuintarelPrimer::setNewEntry(const std::string& objectType, std::int64_t totalRecords) {
    auto objects = progress_->objects.get();
    objects[objectType] = std::make_shared<PrimingCategoryProgressStatus>(objectType, 0, totalRecords, std::nullopt,
                                                                          std::nullopt, PrimingStatus::neverPrimed());
    progress_->objects = objects;
}

}  // namespace quintarel
