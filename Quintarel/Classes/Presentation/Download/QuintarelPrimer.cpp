/*
 * Sets the primer up, admits syncs one at a time and tells listeners of its state. Requests are
 * posted as blocks to one serial queue; the state has no lock of its own, so a private helper that
 * touches it must already run there. Set-up builds the services, restores what was stored and only
 * then opens the gate for syncs counted meanwhile. The progress, identifier and record objects are
 * created once and changed in place, because others hold the same pointers.
 */
#include "Quintarel/Classes/Presentation/Download/QuintarelPrimer.h"

#include "Dastrel/Sources/Core/DraftManagerProtocol.h"
#include "Dastrel/Sources/Core/DraftManagerUnsubscribe.h"
#include "Gallowin/Domain/Service/GallowinRequesting.h"
#include "Quintarel/Classes/Presentation/Download/LastSyncTime.h"
#include "Quintarel/Classes/Presentation/Download/PrimedRecordsSaver.h"
#include "Quintarel/Classes/Presentation/Download/PrimedRecordsStore.h"
#include "Quintarel/Classes/Presentation/OfflineViewModelUtils.h"
#include "Quintarel/Classes/Services/PackletInfoDataService.h"
#include "Quintarel/Classes/Services/RecordNameDastrelExecutor.h"
#include "Tessaline/ServiceProvider.h"

namespace quintarel {

using platform::foundation::Clock;
using platform::foundation::TimeZone;

namespace {

// A draft-queue report starts a sync when the queue holds nothing more and has stopped or just finished
// an item.
bool reportDrainsQueue(const dastrel::DraftManagerState& state, dastrel::DraftQueueItemOperationType operation) {
    return state.items.empty() && (state.queueState == dastrel::DraftQueueState::stopped ||
                                   operation == dastrel::DraftQueueItemOperationType::ItemCompleted);
}

}  // namespace

std::shared_ptr<QuintarelPrimer> QuintarelPrimer::make(std::shared_ptr<Clock> clock, TimeZone zone) {
    return std::make_shared<QuintarelPrimer>(std::move(clock), std::move(zone));
}

// lastSyncTime_ starts without a cache rather than as a null pointer, so a time sentence can be
// given before configuration. It needs clock_, which is declared earlier and thus set first.
QuintarelPrimer::QuintarelPrimer(std::shared_ptr<Clock> clock, TimeZone zone)
    : clock_(std::move(clock)),
      zone_(std::move(zone)),
      queue_(platform::dispatch::DispatchQueue::makeSerial("Quintarel.QuintarelPrimer")),
      progress_(std::make_shared<PrimingProgressStatus>(PrimingProgressStatus::Objects{})),
      primedIds_(std::make_shared<PrimedIdentifiers>()),
      primedRecords_(std::make_shared<PrimedRecords>(PrimedRecords::Records{})),
      lastSyncTime_(std::make_shared<LastSyncTime>(nullptr, clock_)) {}

QuintarelPrimer::~QuintarelPrimer() {
    if (draftManagerUnsubscriber_) (*draftManagerUnsubscriber_)();
}

void QuintarelPrimer::configure(std::shared_ptr<tessaline::PlatformAPI> platformAPI) {
    queue_->async([self = shared_from_this(), platformAPI = std::move(platformAPI)]() mutable {
        self->asyncConfigure(std::move(platformAPI));
    });
}

void QuintarelPrimer::asyncConfigure(std::shared_ptr<tessaline::PlatformAPI> platformAPI) {
    platformAPI_ = std::move(platformAPI);
    auto utils = std::make_shared<OfflineViewModelUtils>(platformAPI_);
    packletInfoDataService_ = PackletInfoDataService::make(
        platformAPI_, [utils](const std::string& objectType, auto completion) {
            utils->loadObjectTypeInfo(objectType, std::move(completion));
        });
    recordNameExecutor_ = std::make_shared<RecordNameDastrelExecutor>(platformAPI_, packletInfoDataService_);
    const auto cache = platformAPI_ ? platformAPI_->cache() : nullptr;
    lastSyncTime_ = std::make_shared<LastSyncTime>(cache, clock_);
    saver_ = PrimedRecordsSaver::make(std::make_shared<PrimedRecordsStore>(cache, clock_), primedRecords_);
    if (auto last = lastSyncTime_->load()) {
        progress_->overallStatus = PrimingStatus::completed(*last);
        notifyProgress();
    }
    // A null API or provider leaves vsdkService_ empty: the trigger and the restore are skipped,
    // yet configuration still completes and waiting syncs are admitted.
    const auto& provider = platformAPI_ ? platformAPI_->serviceProvider() : nullptr;
    vsdkService_ = provider ? provider->service<gallowin::GallowinRequesting>({"GallowinManager", 1}) : nullptr;
    if (vsdkService_) {
        registerOnChangedListener();
        restorePrimedRecords();
    }
    // Set last, so that a sync finds the services in place; requests that ran earlier on the queue
    // have only raised waitingSyncs_.
    configured_ = true;
    admitNextSync();
}

void QuintarelPrimer::registerOnChangedListener() {
    // Weak, because a callback kept by the draft manager would otherwise keep the primer alive,
    // and its destructor, which unregisters, would not run.
    std::weak_ptr<QuintarelPrimer> weak = weak_from_this();
    vsdkService_->requestDraftManager([weak](std::shared_ptr<dastrel::DraftManagerProtocol> draftManager,
                                             platform::foundation::ErrorPtr) {
        auto self = weak.lock();
        if (!self || !draftManager) return;
        auto handle = draftManager->registerOnChangedListener(
            [weak](const dastrel::DraftManagerState& state, dastrel::DraftQueueItemOperationType operation,
                   const std::optional<dastrel::DraftQueueItem>&) {
                if (!reportDrainsQueue(state, operation)) return;
                if (auto primer = weak.lock()) primer->performSync();
            });
        // The reply may arrive on another thread, so the handle is stored on the queue. The block
        // holds the primer until then, which keeps the destructor from running before it can see
        // the handle.
        self->queue_->async([self, handle] { self->draftManagerUnsubscriber_ = handle; });
    });
}

void QuintarelPrimer::restorePrimedRecords() {
    auto stored = saver_->restore();
    if (!stored) return;
    for (const auto& [objectType, records] : *stored) {
        auto all = primedRecords_->records.get();
        all[objectType] = records;
        primedRecords_->records = all;
        auto& ids = primedIds_->records[objectType];
        // The identifiers are rebuilt from the restored records; without the clear, restoring
        // twice would list each one twice.
        ids.clear();
        for (const auto& record : records) ids.push_back({record.id, record.lastModifiedDate});
        const auto count = static_cast<std::int64_t>(records.size());
        auto objects = progress_->objects.get();
        // Forty stored records give an entry of 40 out of 40. Its time is that of the last stored
        // sync, or the present time if there is none.
        objects[objectType] = std::make_shared<PrimingCategoryProgressStatus>(
            objectType, count, count, std::nullopt, packletInfoDataService_->getObjectInfo(objectType),
            PrimingStatus::completed(lastSyncTime_->load().value_or(clock_->now())));
        progress_->objects = objects;
        notifyProgress();
    }
}

void QuintarelPrimer::performSync() {
    queue_->async([self = shared_from_this()] {
        ++self->waitingSyncs_;
        self->admitNextSync();
    });
}

// Two requests before configuration leave waitingSyncs_ at 2. Configuration's call lowers it to 1
// and starts a sync; the end of that sync lowers it to 0 and starts the second, whose end finds
// nothing waiting. The callback changes syncing_ without posting, so sync() must call it on the
// queue, and on failure too, or later requests stay waiting.
void QuintarelPrimer::admitNextSync() {
    if (!configured_ || syncing_ || waitingSyncs_ == 0) return;
    --waitingSyncs_;
    syncing_ = true;
    sync([self = shared_from_this()] {
        self->syncing_ = false;
        self->admitNextSync();
    });
}

void QuintarelPrimer::clearInMemoryCaches() {
    queue_->async([self = shared_from_this()] {
        // Before the records are emptied, so that the exit never writes the emptied ones over the stored.
        if (self->saver_) self->saver_->forgetUnsaved();
        // lastSyncTime_ is left alone here, so the time sentence stays as it was and is not sent
        // again.
        self->primedIds_->records.clear();
        self->primedRecords_->records = PrimedRecords::Records{};
        self->progress_->objects = PrimingProgressStatus::Objects{};
        self->progress_->overallStatus = PrimingStatus::neverPrimed();
        if (self->packletInfoDataService_) self->packletInfoDataService_->clearInMemoryObjects();
        self->notifyPrimedRecords();
        self->notifyProgress();
    });
}

void QuintarelPrimer::addListener(const std::shared_ptr<PrimerListener>& listener) {
    queue_->async([self = shared_from_this(), weak = std::weak_ptr<PrimerListener>(listener)] {
        self->listeners_.push_back(weak);
    });
}

// `listener` must not be null: the block calls it, and holds it strongly until then. It gets no
// statusUpdated() here, only the records and the time.
void QuintarelPrimer::addListenerWithCurrentState(const std::shared_ptr<PrimerListener>& listener) {
    queue_->async([self = shared_from_this(), listener] {
        self->listeners_.push_back(listener);
        listener->primedRecordsUpdated(self->primedRecords_);
        listener->lastUpdatedAt(self->lastSyncTime_->formatted(self->zone_));
    });
}

// onQueue() makes the caller wait for the blocks ahead of it; on the queue itself it reads
// directly, since waiting there would deadlock.
PrimingStatus QuintarelPrimer::primerStatus() const {
    return onQueue([this] { return progress_->overallStatus.get(); });
}

std::string QuintarelPrimer::formattedLastSyncTime() const {
    return onQueue([this] { return lastSyncTime_->formatted(zone_); });
}

void QuintarelPrimer::notifyProgress() {
    for (const auto& weak : listeners_)
        if (auto listener = weak.lock()) listener->statusUpdated(progress_);
}

void QuintarelPrimer::notifyPrimedRecords() {
    for (const auto& weak : listeners_)
        if (auto listener = weak.lock()) listener->primedRecordsUpdated(primedRecords_);
}

void QuintarelPrimer::notifyLastSyncTime() {
    for (const auto& weak : listeners_)
        if (auto listener = weak.lock()) listener->lastUpdatedAt(lastSyncTime_->formatted(zone_));
}

void QuintarelPrimer::log(const std::string& message, tessaline::LogLevel level) const {
    // Before configuration there is no platformAPI_, so messages are dropped.
    if (auto logger = platformAPI_ ? platformAPI_->logger() : nullptr) logger->log(message, level);
}

}  // namespace quintarel
