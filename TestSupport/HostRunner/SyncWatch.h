// The runner's watch over the primer's syncs: it counts the primer's finished syncs (the primer tells its
// last sync time after each, failed ones too) and keeps the overall status it last told of. The runner's
// waits read that instead of asking the primer, whose answer waits on the main thread for whatever the
// primer's queue is doing. It notes when the running sync began and, as the sync reaches each object type,
// how many records of it the device held before, so that the progress line counts this sync's own
// (counts()). And the report of a sync's end, per type, as the offline screens list it.
//
// "Downloaded" is the primer's primed records: the records named for the offline screens, as the primer
// holds them while it syncs. It saves them on the device a second or more apart, after a type's last chunk
// and at the sync's end, so what a run stopped mid-sync keeps is less (the report, at the end, is saved).
//
// Thread safety: the listener's calls come on the primer's queue; the readers may run on any thread.
#pragma once

#include "Platform/Foundation/Date.h"
#include "Quintarel/Classes/Presentation/Download/PrimerListener.h"
#include "Quintarel/Classes/Presentation/Download/PrimingStatus.h"
#include "TestSupport/HostRunner/SyncProgress.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace testsupport {

class SyncWatch final : public quintarel::PrimerListener {
public:
    using Clock = std::chrono::steady_clock;
    using Now = std::function<Clock::time_point()>;

    // Watches the syncs that write `progress` and `primed` (a primer's own); `now` times them.
    SyncWatch(std::shared_ptr<quintarel::PrimingProgressStatus> progress,
              std::shared_ptr<quintarel::PrimedRecords> primed, Now now = Clock::now);

    // On the primer's queue, where its progress may be read: keeps the overall status; an InProgress one
    // after none begins a sync, any other ends it; a type whose priming began in the running sync gets
    // its count of records downloaded before.
    void statusUpdated(const std::shared_ptr<quintarel::PrimingProgressStatus>& progress) override;
    void primedRecordsUpdated(const std::shared_ptr<quintarel::PrimedRecords>&) override {}
    void lastUpdatedAt(const std::string&) override { ++finished; }

    // Takes `status`, read from the primer after this watch was added to it, unless a change was told
    // of meanwhile (that one is newer). A sync that runs then is taken as begun now; its types that began
    // already count their new records from when they are next told of.
    void seed(const quintarel::PrimingStatus& status);
    // The overall status last told of or seeded; NeverPrimed before either.
    quintarel::PrimingStatus status() const;
    // Whether that status is the one of a sync of this run that ended: completed since `since`, or failed
    // (a failure is never restored from an earlier run's state). A sync that ended before the watch was
    // added counts too (the seed).
    bool syncEnded(platform::foundation::Date since) const;

    // The running sync as SyncProgress shows it: `waiting` while none runs; `listing` until it reaches its
    // first type; then each type's downloaded records of the server's count, those the sync added and its
    // seconds so far.
    SyncProgress::Counts counts() const;

    // "completed: Account 50/50, Contact 50/50 (100 records)", or "error: <text>" (the status kept). Per
    // type, the records the store holds (its primed records, which the offline screens list) of the
    // server's count. Not the primer's running count: a delta sync adds to it, so a kept data root synced
    // from a larger set would read "Account 300/200". REQUIRES: no sync runs.
    std::string report() const;

    // A type the store holds fewer records of than the server's count once a sync ended: its records, its
    // total and, when the primer told one (the type's error, else its status's), the reason its priming
    // failed: the error the primer wrapped, else the primer's own.
    struct Shortfall {
        std::string type;
        std::int64_t stored = 0;
        std::int64_t total = 0;
        std::optional<std::string> reason;
    };
    // What the store holds of the server's list: every type's records, their total, and the types short of
    // theirs. REQUIRES: no sync runs.
    struct Holdings {
        std::int64_t stored = 0;
        std::int64_t total = 0;
        std::vector<Shortfall> shortfalls;
    };
    Holdings holdings() const;
    // "Contact 1600/3000 and Opportunity 200/3000 not stored: <reason>", the types of one reason together, each
    // group once ("; " between them; no reason said when none was told); "" for none.
    static std::string notStored(const std::vector<Shortfall>& shortfalls);

    std::atomic<int> finished{0};

private:
    // The running sync: when it began and, per type it reached, the records downloaded before.
    struct Run {
        Clock::time_point began;
        std::map<std::string, std::int64_t> downloadedBefore;
    };

    std::int64_t downloadedOf(const std::string& type) const;

    const std::shared_ptr<quintarel::PrimingProgressStatus> progress_;
    const std::shared_ptr<quintarel::PrimedRecords> primed_;
    const Now now_;
    mutable std::mutex mutex_;
    std::optional<quintarel::PrimingStatus> status_;
    std::optional<Run> run_;
};

}  // namespace testsupport
