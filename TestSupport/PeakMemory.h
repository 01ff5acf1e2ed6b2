// How much a piece of work raises the process's peak resident memory: for tests that prove a reader of
// hostile input (an image or a body that inflates) stays flat. Linux only: it reads /proc/self/status.
//
// Thread safety: for a test's own thread; what other threads of the process allocate meanwhile counts too.
#pragma once

#include <cstdint>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>

namespace testsupport {

// The value of one "<field>: <n> kB" line of /proc/self/status, in bytes; 0 when there is none.
inline std::int64_t processStatusBytes(const std::string& field) {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind(field + ":", 0) != 0) continue;
        std::istringstream value(line.substr(field.size() + 1));
        std::int64_t kilobytes = 0;
        value >> kilobytes;
        return kilobytes * 1024;
    }
    return 0;
}

// Runs `work` and answers by how many bytes the peak resident size grew over the resident size before it.
// The kernel's high-water mark is reset first (writing "5" to /proc/self/clear_refs), so an earlier peak
// of the process hides nothing.
inline std::int64_t peakResidentGrowth(const std::function<void()>& work) {
    { std::ofstream("/proc/self/clear_refs") << "5"; }
    const std::int64_t before = processStatusBytes("VmRSS");
    work();
    return processStatusBytes("VmHWM") - before;
}

}  // namespace testsupport
