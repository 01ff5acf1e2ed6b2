#include "TestSupport/HostRunner/RunnerState.h"

#include "Quintarel/Classes/Presentation/Download/QuintarelPrimer.h"
#include "TestSupport/HostRunner/RunningApplication.h"

namespace testsupport {

RunnerState::RunnerState(RunOptions givenOptions, std::ostream& output)
    : options(std::move(givenOptions)),
      output(output, options.runFolder, options.verbose),
      out(output),
      stepWaits(options.interrupted, options.deadline) {}

bool RunnerState::watchPrimer() {
    const auto current = runningPrimer();
    if (!current) return false;
    if (watchedPrimer.lock() != current) {
        syncs = std::make_shared<SyncWatch>(current->progressStatus(), current->primedRecords());
        current->addListener(syncs);
        // Read on the primer's queue after the listener was added there: with the changes told of since,
        // the watch misses none.
        syncs->seed(current->primerStatus());
        watchedPrimer = current;
    }
    return true;
}

}  // namespace testsupport
