#include "Platform/Dispatch/OnceCallback.h"

#include <cstdio>
#include <cstdlib>
#include <mutex>

namespace platform::dispatch {

namespace {

std::mutex& reporterMutex() {
    static std::mutex mutex;
    return mutex;
}

// Never destroyed: a callback may be called again on any thread, also while the process exits.
RepeatReporter& installedReporter() {
    static auto* reporter = new RepeatReporter();
    return *reporter;
}

}  // namespace

RepeatReporter setRepeatReporter(RepeatReporter reporter) {
    std::lock_guard lock(reporterMutex());
    std::swap(installedReporter(), reporter);
    return reporter;
}

namespace internal {

void reportRepeatedCall() {
    RepeatReporter reporter;
    {
        std::lock_guard lock(reporterMutex());
        reporter = installedReporter();
    }
    if (reporter) return reporter();
    std::fputs("A once-callback was called a second time\n", stderr);
    std::abort();
}

}  // namespace internal

}  // namespace platform::dispatch
