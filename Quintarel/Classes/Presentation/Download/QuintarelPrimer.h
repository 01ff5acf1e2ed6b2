// The registry service ("QuintarelPrimer", 1) that keeps the device's offline record set in line with
// the server's priming list: it owns the primed identifiers (the basis of the next delta), the primed
// records with their names, the progress per object type and overall, and the last sync time; it runs
// syncs (full or delta, then chunked priming), tells its listeners of every change, restores its state
// from the platform cache when configured, and starts a sync when the offline draft queue has drained.
//
// Syncs: every performSync() runs one complete sync of its own; none runs before configuration has
// finished, and one runs at a time, in the order asked. A waiting sync is a count on the primer's queue
// and holds no thread. A failed sync does not store its time as the last sync time (listeners still get
// the time notice), and a sync without a registered primer aggregator ends with Error(other(noPrimer)).
// The last sync's sentence (formattedLastSyncTime, the listeners' lastUpdatedAt) tells, once a sync has
// ended in this run, that sync: its time, and why it failed or which types it could not prime and why
// (LastSyncTime).
// The draft-queue trigger starts a sync on every report of an empty queue that is stopped or has just
// finished an item; at start-up the draft status model stops the (empty) queue, so a second, delta sync
// follows the first. A delta that finds nothing new or changed primes nothing and writes neither the
// primed records nor the priming list again while the cache holds them (after a clear of the cache, the
// next sync writes both). Primed records that a sync cut short by the end of the process named and had
// not saved yet are written at the exit, and as the app enters the background (PrimedRecordsSaver).
//
// Thread safety: every operation may be called from any thread; the state lives on the primer's own
// serial queue, where listeners are called. Callbacks hold the primer weakly.
#pragma once

#include "Platform/Dispatch/DispatchQueue.h"
#include "Platform/Foundation/Clock.h"
#include "Platform/Foundation/Error.h"
#include "Platform/Foundation/TimeZone.h"
#include "Quintarel/Classes/Domain/Models/PackletModel.h"
#include "Quintarel/Classes/Presentation/Download/ObjectDelta.h"
#include "Quintarel/Classes/Presentation/Download/PrimedIdentifiers.h"
#include "Quintarel/Classes/Presentation/Download/PrimedRecords.h"
#include "Quintarel/Classes/Presentation/Download/PrimerListener.h"
#include "Quintarel/Classes/Presentation/Download/PrimingProgressStatus.h"
#include "Quintarel/Export.h"
#include "Skelmira/O11yPrimingAttributes.h"
#include "Tessaline/InstrumentationEvent.h"
#include "Tessaline/Logger.h"
#include "Tessaline/PlatformAPI.h"
#include "Tessaline/Service.h"
#include "Tessaline/ServiceIdentifier.h"

#include <cstddef>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace dastrel {
class DraftManagerUnsubscribe;
}
namespace gallowin {
class GallowinRequesting;
}

namespace quintarel {

class LastSyncTime;
class PackletInfoDataService;
class PrimedRecordsSaver;
class RecordNameDastrelExecuting;

class QUINTAREL_EXPORT QuintarelPrimer : public tessaline::Service,
                                         public std::enable_shared_from_this<QuintarelPrimer> {
public:
    static constexpr const char* kFullSyncFlag = "Packlet.performFullSyncAlways";

    // `clock` gives the times of syncs and the save throttle; `zone` the one of the formatted time.
    static std::shared_ptr<QuintarelPrimer> make(
        std::shared_ptr<platform::foundation::Clock> clock = platform::foundation::Clock::sharedSystem(),
        platform::foundation::TimeZone zone = platform::foundation::TimeZone::current());
    ~QuintarelPrimer() override;
    QuintarelPrimer(const QuintarelPrimer&) = delete;
    QuintarelPrimer& operator=(const QuintarelPrimer&) = delete;

    static tessaline::ServiceIdentifier serviceIdentifier() { return {"QuintarelPrimer", 1}; }

    // Returns at once; on the queue: keeps the API, makes the object-info service and the record-name
    // lookup, restores the overall status from the last sync time and, when "GallowinManager" is
    // registered, registers the draft-queue trigger and restores the stored primed records with one
    // Completed progress entry per type. Then lets the waiting syncs run (once, also on a second call).
    void configure(std::shared_ptr<tessaline::PlatformAPI> platformAPI) override;

    // Asks for one more sync and returns at once.
    void performSync();

    // Empties identifiers, primed records and progress in place, sets NeverPrimed and sends the
    // primed-records and progress notices; stored values stay. Returns at once.
    void clearInMemoryCaches();

    // Adds a listener, held weakly; it hears of every later change. Returns at once.
    void addListener(const std::shared_ptr<PrimerListener>& listener);

    // Adds a listener as addListener() does and then, on the queue, tells it the primed records and the
    // last sync time as they are then: a listener that read them before registering misses no change
    // made in between. Returns at once.
    void addListenerWithCurrentState(const std::shared_ptr<PrimerListener>& listener);

    // These read the state on the primer's queue (directly when called on it).
    PrimingStatus primerStatus() const;
    std::string formattedLastSyncTime() const;

    // The primer's one progress object and primed records, shared with its listeners. Read them on the
    // primer's queue or while no sync runs.
    const std::shared_ptr<PrimingProgressStatus>& progressStatus() const { return progress_; }
    const std::shared_ptr<PrimedRecords>& primedRecords() const { return primedRecords_; }
    const std::shared_ptr<PrimedIdentifiers>& primedIds() const { return primedIds_; }

    // Public for make_shared only.
    QuintarelPrimer(std::shared_ptr<platform::foundation::Clock> clock, platform::foundation::TimeZone zone);

private:
    using Done = std::function<void(platform::foundation::ErrorPtr)>;

    template <class F>
    auto onQueue(F&& read) const {
        return queue_->isCurrent() ? read() : queue_->sync(std::forward<F>(read));
    }

    // Configuration and its trigger.
    void asyncConfigure(std::shared_ptr<tessaline::PlatformAPI> platformAPI);
    void registerOnChangedListener();
    void restorePrimedRecords();
    void admitNextSync();

    // Notices to listeners.
    void notifyProgress();
    void notifyPrimedRecords();
    void notifyLastSyncTime();

    // The sync cycle.
    void sync(std::function<void()> done);
    void finishSync(platform::foundation::ErrorPtr error, tessaline::InstrumentationEvent event,
                    std::optional<std::string> transactionID, std::function<void()> done);
    bool needsFullSync() const;
    void performFullSync(std::optional<std::string> transactionID, Done done);
    void performDeltaSync(std::optional<std::string> transactionID, Done done);
    void getPackletItems(std::function<void(std::shared_ptr<PackletModel>, platform::foundation::ErrorPtr)> done);
    // Stores the list under "packletItems" unless the cache holds the same text already.
    void savePackletInCache(const PackletModel& packlet);
    std::map<std::string, ObjectDelta> createPackletDelta(const PackletModel& packlet);
    ObjectDelta createObjectDelta(const std::string& objectType,
                                  const PrimedIdentifiers::Identifiers& records,
                                  const PackletModel& packlet);
    void applyDelta(const std::map<std::string, ObjectDelta>& deltas);
    void loadObjectInfo(std::shared_ptr<PackletModel> packlet);
    void primeAll(const PackletModel::PrimingRecords& primingRecords, std::optional<std::string> transactionID,
                  Done done);
    void setNewEntry(const std::string& objectType, std::int64_t totalRecords);
    void log(const std::string& message, tessaline::LogLevel level) const;

    const std::shared_ptr<platform::foundation::Clock> clock_;
    const platform::foundation::TimeZone zone_;
    const std::shared_ptr<platform::dispatch::DispatchQueue> queue_;
    const std::shared_ptr<PrimingProgressStatus> progress_;
    const std::shared_ptr<PrimedIdentifiers> primedIds_;
    const std::shared_ptr<PrimedRecords> primedRecords_;

    std::shared_ptr<tessaline::PlatformAPI> platformAPI_;
    std::shared_ptr<PackletInfoDataService> packletInfoDataService_;
    std::shared_ptr<gallowin::GallowinRequesting> vsdkService_;
    std::shared_ptr<const RecordNameDastrelExecuting> recordNameExecutor_;
    std::shared_ptr<PrimedRecordsSaver> saver_;
    std::shared_ptr<LastSyncTime> lastSyncTime_;
    std::shared_ptr<dastrel::DraftManagerUnsubscribe> draftManagerUnsubscriber_;
    std::vector<std::weak_ptr<PrimerListener>> listeners_;
    skelmira::O11yPrimingAttributes primingAttributes_;
    bool configured_ = false;
    bool syncing_ = false;
    std::size_t waitingSyncs_ = 0;
};

}  // namespace quintarel
