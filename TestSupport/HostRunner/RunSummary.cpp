/*
 * Formats the run's measurements as its one summary line and reads the process's peak memory from
 * the Linux proc file system.
 */
#include "TestSupport/HostRunner/RunSummary.h"

#include <fstream>
#include <sstream>

namespace testsupport {

namespace {

std::string seconds(double value) {
    std::ostringstream text;
    text.setf(std::ios::fixed);
    text.precision(3);
    text << value << "s";
    return text.str();
}

}  // namespace

std::string RunSummary::line() const {
    // The division drops the remainder: a peak of 317440 kB prints as 310MB, and one below 1024 kB
    // as 0MB.
    return std::string("summary: run=") + (warm ? "warm" : "cold") + " server=" + seconds(serverSeconds) +
           " boot=" + seconds(bootSeconds) + " page=" + seconds(pageSeconds) + " sync=" + seconds(syncSeconds) +
           " offline=" + seconds(offlineSeconds) + " records=" + std::to_string(recordsPerType) + "/type" +
           " peakRSS=" + std::to_string(peakRSSKilobytes / 1024) + "MB";
}

std::optional<long> peakResidentKilobytes() {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);) {
        if (!line.starts_with("VmHWM:")) continue;
        // The six characters of "VmHWM:" are cut off; the extraction then skips the blanks and
        // stops before the unit.
        std::istringstream fields(line.substr(6));
        long kilobytes = 0;
        if (fields >> kilobytes) return kilobytes;
    }
    return std::nullopt;
}

}  // namespace testsupport
