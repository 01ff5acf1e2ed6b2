#include "TestSupport/HostRunner/SyncWatch.h"

#include "Quintarel/Classes/Presentation/Download/PrimingProgressStatus.h"
#include "Quintarel/Classes/Presentation/Download/QuintarelPrimer.h"

namespace testsupport {

void SyncWatch::statusUpdated(const std::shared_ptr<quintarel::PrimingProgressStatus>& progress) {
    auto overall = progress->overallStatus.get();
    std::lock_guard lock(mutex_);
    status_ = std::move(overall);
}

void SyncWatch::seed(const quintarel::PrimingStatus& status) {
    std::lock_guard lock(mutex_);
    if (!status_) status_ = status;
}

quintarel::PrimingStatus SyncWatch::status() const {
    std::lock_guard lock(mutex_);
    return status_ ? *status_ : quintarel::PrimingStatus::neverPrimed();
}

bool SyncWatch::syncEnded(platform::foundation::Date since) const {
    const auto status = this->status();
    return status.kind() == quintarel::PrimingStatus::Kind::Error ||
           (status.kind() == quintarel::PrimingStatus::Kind::Completed && status.lastUpdated() >= since);
}

std::string syncReport(const SyncWatch& watch, const quintarel::QuintarelPrimer& primer) {
    const auto status = watch.status();
    if (status.kind() == quintarel::PrimingStatus::Kind::Error && status.errorValue()) {
        return "error: " + status.errorValue()->description();
    }
    std::string report = status.kind() == quintarel::PrimingStatus::Kind::Completed ? "completed:" : "not completed:";
    std::string separator = " ";
    long records = 0;
    const auto primed = primer.primedRecords()->records.get();
    for (const auto& [type, entry] : primer.progressStatus()->objects.get()) {
        const auto found = primed.find(type);
        const auto stored = found == primed.end() ? 0L : static_cast<long>(found->second.size());
        report += separator + type + " " + std::to_string(stored) + "/" + std::to_string(entry->totalRecords.get());
        records += stored;
        separator = ", ";
    }
    return report + " (" + std::to_string(records) + " records)";
}

}  // namespace testsupport
