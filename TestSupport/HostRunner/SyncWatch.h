// The runner's watch over the primer's syncs: it counts the primer's finished syncs (the primer tells its
// last sync time after each, failed ones too) and keeps the overall status it last told of. The runner's
// waits read that instead of asking the primer, whose answer waits on the main thread for whatever the
// primer's queue is doing. And the report of a sync's end, per type, as the offline screens list it.
//
// Thread safety: the listener's calls come on the primer's queue; the readers may run on any thread.
#pragma once

#include "Platform/Foundation/Date.h"
#include "Quintarel/Classes/Presentation/Download/PrimerListener.h"
#include "Quintarel/Classes/Presentation/Download/PrimingStatus.h"

#include <atomic>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

namespace quintarel {
class QuintarelPrimer;
}

namespace testsupport {

class SyncWatch final : public quintarel::PrimerListener {
public:
    // On the primer's queue, where its progress may be read.
    void statusUpdated(const std::shared_ptr<quintarel::PrimingProgressStatus>& progress) override;
    void primedRecordsUpdated(const std::shared_ptr<quintarel::PrimedRecords>&) override {}
    void lastUpdatedAt(const std::string&) override { ++finished; }

    // Takes `status`, read from the primer after this watch was added to it, unless a change was told
    // of meanwhile (that one is newer).
    void seed(const quintarel::PrimingStatus& status);
    // The overall status last told of or seeded; NeverPrimed before either.
    quintarel::PrimingStatus status() const;
    // Whether that status is the one of a sync of this run that ended: completed since `since`, or failed
    // (a failure is never restored from an earlier run's state). A sync that ended before the watch was
    // added counts too (the seed).
    bool syncEnded(platform::foundation::Date since) const;

    std::atomic<int> finished{0};

private:
    mutable std::mutex mutex_;
    std::optional<quintarel::PrimingStatus> status_;
};

// "completed: Account 50/50, Contact 50/50 (100 records)", or "error: <text>" (the status `watch` keeps).
// Per type, the records the store holds (its primed records, which the offline screens list) of the
// server's count. Not the primer's running count: a delta sync adds to it, so a kept data root synced
// from a larger set would read "Account 300/200".
// REQUIRES: `watch` listens to `primer`; no sync runs.
std::string syncReport(const SyncWatch& watch, const quintarel::QuintarelPrimer& primer);

}  // namespace testsupport
