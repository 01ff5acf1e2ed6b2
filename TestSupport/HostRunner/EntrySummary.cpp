/*
 * Formats a run's figures as one line and reads the process's peak memory from the kernel's status
 * file.
 */
#include "TestSupport/HostRunner/EntrySummary.h"

#include <fstream>
#include <iomanip>
#include <sstream>

namespace testsupport {

std::string EntrySummary::line() const {
    std::ostringstream text;
    // Fixes the seconds at two decimals; the counts are integers, so it does not touch them.
    text << std::fixed << std::setprecision(2);
    text << "summary: run=" << (warm ? "warm" : "cold") << " login=" << loginSeconds << "s boot=" << bootSeconds
         << "s tab=" << tabSeconds << "s sync=" << syncSeconds << "s list=" << listSeconds << "s lists=" << listsSeconds
         << "s offline=" << offlineSeconds << "s stall=" << longestStallSeconds << "s services=" << services
         << " plugins=" << plugins << " tabs=" << tabs << " uploads=" << uploads << " drafts=" << drafts
         << " uploaded=" << uploaded << " screens=" << screens << " missingKeys=" << missingKeys
         << " missingImages=" << missingImages << " records=" << recordsPerType << "/type stored=" << storedRecords
         << "/" << serverRecords << " peakRSS=" << peakRSSKilobytes / 1024 << "MB";
    return text.str();
}

std::optional<long> peakResidentKilobytes() {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);) {
        if (!line.starts_with("VmHWM:")) continue;
        // Skips the six characters of the label; a line "VmHWM: 242688 kB" yields 242688, the unit
        // stays unread, and line() prints that as 237MB.
        std::istringstream fields(line.substr(6));
        long kilobytes = 0;
        if (fields >> kilobytes) return kilobytes;
    }
    // Reached when the file cannot be opened or no such line holds a number.
    return std::nullopt;
}

}  // namespace testsupport
