#include "TestSupport/HostRunner/SyncProgress.h"

#include <cmath>

namespace testsupport {

SyncProgress::SyncProgress(std::ostream& out, bool inPlace, Clock::time_point start)
    : out_(out), inPlace_(inPlace), start_(start), last_(start) {}

SyncProgress::~SyncProgress() { clear(); }

void SyncProgress::show(const quintarel::PrimingProgressStatus::Objects& objects, Clock::time_point now) {
    const auto every = inPlace_ ? std::chrono::duration_cast<Clock::duration>(kInPlaceEvery)
                                : std::chrono::duration_cast<Clock::duration>(kLineEvery);
    if (now - last_ < every) return;
    last_ = now;
    const auto text = line(objects, std::chrono::duration<double>(now - start_).count());
    if (inPlace_) {
        out_ << "\r\033[K" << text << std::flush;
        shown_ = true;
    } else {
        out_ << text << std::endl;
    }
}

void SyncProgress::clear() {
    if (!shown_) return;
    out_ << "\r\033[K" << std::flush;
    shown_ = false;
}

std::string SyncProgress::line(const quintarel::PrimingProgressStatus::Objects& objects, double seconds) {
    std::int64_t done = 0;
    std::int64_t total = 0;
    std::string types;
    for (const auto& [type, entry] : objects) {
        const auto completed = entry->recordsCompleted.get();
        const auto records = entry->totalRecords.get();
        done += completed;
        total += records;
        types += (types.empty() ? "" : ", ") + type + " " + std::to_string(completed) + "/" + std::to_string(records);
    }
    std::string text = "  syncing: " + std::to_string(done) + " of " + std::to_string(total) + " records";
    if (!types.empty()) text += " (" + types + ")";
    if (seconds > 0) text += ", " + std::to_string(std::llround(static_cast<double>(done) / seconds)) + " a second";
    return text;
}

}  // namespace testsupport
