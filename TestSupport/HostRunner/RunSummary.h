// What one host run measured, and the summary line it prints:
// "summary: run=cold server=0.041s boot=1.320s page=1.702s sync=3.551s offline=0.912s records=200/type
// peakRSS=310MB". Times are seconds on the real clock: the server's start in its demo mode; the runtime
// boot (download or cache) to its completion; from the boot's start to the first page's ready report;
// the first sync; the offline boot from a second manager's start to its page's ready report.
//
// Thread safety: a plain value.
#pragma once

#include <optional>
#include <string>

namespace testsupport {

struct RunSummary {
    bool warm = false;
    double serverSeconds = 0;
    double bootSeconds = 0;
    double pageSeconds = 0;
    double syncSeconds = 0;
    double offlineSeconds = 0;
    long recordsPerType = 0;
    long peakRSSKilobytes = 0;

    std::string line() const;
};

// The process's peak resident set (VmHWM of /proc/self/status) in kilobytes; nothing when unreadable.
std::optional<long> peakResidentKilobytes();

}  // namespace testsupport
