/*
 * Follows a primer's syncs and answers what they have downloaded. statusUpdated() and seed() keep
 * the latest overall status and the running sync under mutex_; counts(), status() and syncEnded()
 * read them back under the same lock. The record numbers are not kept here: downloadedOf() reads
 * them from the primed records at each call. counts() subtracts from them what a type held when
 * the sync reached it, while report() and holdings() compare them with the server's totals.
 */
#include "TestSupport/HostRunner/SyncWatch.h"

#include "Quintarel/Classes/Presentation/Download/PrimedRecords.h"
#include "Quintarel/Classes/Presentation/Download/PrimingProgressStatus.h"
#include "TestSupport/HostRunner/CountedText.h"

#include <algorithm>

namespace testsupport {

namespace {

using Kind = quintarel::PrimingStatus::Kind;

// What a type's failure says: the error the primer wrapped (the store's own, "no space left on this device"),
// else its own description.
std::string reasonOf(const quintarel::QuintarelError& error) {
    if (error.kind() == quintarel::QuintarelError::Kind::other && error.wrapped())
        return error.wrapped()->description();
    return error.description();
}

}  // namespace

SyncWatch::SyncWatch(std::shared_ptr<quintarel::PrimingProgressStatus> progress,
                     std::shared_ptr<quintarel::PrimedRecords> primed, Now now)
    : progress_(std::move(progress)), primed_(std::move(primed)), now_(std::move(now)) {}

void SyncWatch::statusUpdated(const std::shared_ptr<quintarel::PrimingProgressStatus>& progress) {
    auto overall = progress->overallStatus.get();
    const auto objects = progress->objects.get();
    std::lock_guard lock(mutex_);
    if (overall.kind() != Kind::InProgress) {
        run_.reset();
    } else {
        // Only the first InProgress status starts a run; later ones keep its start time and the
        // counts noted so far.
        if (!run_) run_ = Run{now_(), {}};
        for (const auto& [type, entry] : objects) {
            // Notes a type's count once, when it is first seen in progress. Overwriting it on
            // later updates would shrink the number of new records toward zero.
            if (entry->primingStatus.get().kind() == Kind::InProgress && !run_->downloadedBefore.contains(type)) {
                run_->downloadedBefore.emplace(type, downloadedOf(type));
            }
        }
    }
    status_ = std::move(overall);
}

void SyncWatch::seed(const quintarel::PrimingStatus& status) {
    std::lock_guard lock(mutex_);
    if (status_) return;
    status_ = status;
    // The run starts with no type noted, so counts() answers `listing` until statusUpdated() tells
    // of a type in progress.
    if (status.kind() == Kind::InProgress) run_ = Run{now_(), {}};
}

SyncProgress::Counts SyncWatch::counts() const {
    const auto objects = progress_->objects.get();
    std::lock_guard lock(mutex_);
    SyncProgress::Counts counts;
    // Counts starts out as `waiting`, which is the answer while no sync runs.
    if (!run_) return counts;
    counts.seconds = std::chrono::duration<double>(now_() - run_->began).count();
    if (run_->downloadedBefore.empty()) {
        counts.phase = SyncProgress::Phase::listing;
        return counts;
    }
    counts.phase = SyncProgress::Phase::downloading;
    for (const auto& [type, entry] : objects) {
        const auto total = entry->totalRecords.get();
        const auto downloaded = std::min(downloadedOf(type), total);
        counts.types.push_back({type, downloaded, total});
        if (const auto before = run_->downloadedBefore.find(type); before != run_->downloadedBefore.end()) {
            // A type that held 300 records before and has 450 now adds 150. Since the count is
            // capped at the total, one that held 300 against a total of 200 would give -100, so it
            // adds 0.
            counts.added += std::max<std::int64_t>(0, downloaded - before->second);
        }
    }
    return counts;
}

std::string SyncWatch::report() const {
    const auto status = this->status();
    // An error status that carries no error value falls through and reads "not completed:" with
    // the counts.
    if (status.kind() == Kind::Error && status.errorValue()) return "error: " + status.errorValue()->description();
    std::string report = status.kind() == Kind::Completed ? "completed:" : "not completed:";
    std::string separator = " ";
    std::int64_t records = 0;
    for (const auto& [type, entry] : progress_->objects.get()) {
        const auto stored = downloadedOf(type);
        report += separator + type + " " + std::to_string(stored) + "/" + std::to_string(entry->totalRecords.get());
        records += stored;
        separator = ", ";
    }
    return report + " (" + counted(records, "record", "records") + ")";
}

SyncWatch::Holdings SyncWatch::holdings() const {
    Holdings holdings;
    for (const auto& [type, entry] : progress_->objects.get()) {
        const auto stored = downloadedOf(type);
        const auto total = entry->totalRecords.get();
        // Capped per type, so that surplus records of one type cannot hide what another lacks:
        // 300/200 and 100/200 sum to 300 of 400.
        holdings.stored += std::min(stored, total);
        holdings.total += total;
        // A type that has all its records is no shortfall, even when an error was told for it.
        if (stored >= total) continue;
        auto error = entry->error.get();
        if (!error) error = entry->primingStatus.get().errorValue();
        holdings.shortfalls.push_back({type, stored, total, error ? std::optional(reasonOf(*error)) : std::nullopt});
    }
    return holdings;
}

std::string SyncWatch::notStored(const std::vector<Shortfall>& shortfalls) {
    // The types by reason, in the order the first of each came.
    std::vector<std::pair<std::optional<std::string>, std::vector<std::string>>> groups;
    for (const auto& shortfall : shortfalls) {
        // Types without a reason share a group too, because two empty optionals compare equal.
        auto group = std::find_if(groups.begin(), groups.end(),
                                  [&](const auto& each) { return each.first == shortfall.reason; });
        // Inserting may move the vector's storage, so the iterator is taken anew from insert.
        if (group == groups.end()) group = groups.insert(groups.end(), {shortfall.reason, {}});
        group->second.push_back(shortfall.type + " " + std::to_string(shortfall.stored) + "/" +
                                std::to_string(shortfall.total));
    }
    std::string text;
    for (const auto& [reason, types] : groups) {
        text += text.empty() ? "" : "; ";
        for (std::size_t index = 0; index < types.size(); ++index) {
            // Three types read "A, B and C", two read "A and B".
            text += (index == 0 ? "" : index + 1 == types.size() ? " and " : ", ") + types[index];
        }
        text += " not stored" + (reason ? ": " + *reason : std::string());
    }
    return text;
}

std::int64_t SyncWatch::downloadedOf(const std::string& type) const {
    return primed_->records.read([&](const quintarel::PrimedRecords::Records& records) {
        const auto found = records.find(type);
        return found == records.end() ? std::int64_t{0} : static_cast<std::int64_t>(found->second.size());
    });
}

quintarel::PrimingStatus SyncWatch::status() const {
    std::lock_guard lock(mutex_);
    return status_ ? *status_ : quintarel::PrimingStatus::neverPrimed();
}

bool SyncWatch::syncEnded(platform::foundation::Date since) const {
    // A completion counts only from `since` on, a failure whatever its time; both tests use one
    // copy of the status, so an update in between cannot mix them.
    const auto status = this->status();
    return status.kind() == Kind::Error || (status.kind() == Kind::Completed && status.lastUpdated() >= since);
}

}  // namespace testsupport
