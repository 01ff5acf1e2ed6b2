#include "TestSupport/HostRunner/SyncProgress.h"

#include <algorithm>
#include <cmath>

namespace testsupport {

SyncProgress::SyncProgress(std::ostream& out, bool inPlace, Clock::time_point start)
    : out_(out), inPlace_(inPlace), last_(start) {}

SyncProgress::~SyncProgress() { clear(); }

void SyncProgress::show(const Counts& counts, Clock::time_point now) {
    const auto every = inPlace_ ? std::chrono::duration_cast<Clock::duration>(kInPlaceEvery)
                                : std::chrono::duration_cast<Clock::duration>(kLineEvery);
    if (counts.phase != Phase::waiting) {
        sawRunning_ = true;
    } else if (sawRunning_) {
        return;
    }
    if (now - last_ < every) return;
    last_ = now;
    const auto text = line(counts);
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

std::string SyncProgress::line(const Counts& counts) {
    switch (counts.phase) {
        case Phase::waiting: return "  syncing: waiting for the sync to start";
        case Phase::listing: return "  syncing: reading the server's priming list";
        case Phase::downloading: break;
    }
    std::int64_t downloaded = 0;
    std::int64_t total = 0;
    std::string types;
    for (const auto& type : counts.types) {
        const auto shown = std::clamp<std::int64_t>(type.downloaded, 0, type.total);
        downloaded += shown;
        total += type.total;
        types += (types.empty() ? "" : ", ") + type.name + " " + std::to_string(shown) + "/" + std::to_string(type.total);
    }
    const auto added = std::clamp<std::int64_t>(counts.added, 0, downloaded);
    std::string text = "  syncing: " + std::to_string(downloaded) + " of " + std::to_string(total) +
                       " records downloaded, " + std::to_string(added) + " new in this sync";
    if (!types.empty()) text += " (" + types + ")";
    if (counts.seconds > 0) {
        text += ", " + std::to_string(std::llround(static_cast<double>(added) / counts.seconds)) + " a second";
    }
    return text;
}

}  // namespace testsupport
