// The worker's draft queue as the runner reads it: its items as the draft manager answers them, and the
// wait for queued drafts to upload. Each waits on the open step's waits and fails that step (RunFailure).
//
// Thread safety: main thread only.
#pragma once

#include "Dastrel/Sources/Core/DraftManagerProtocol.h"

#include <string>
#include <vector>

namespace testsupport {

class RunWaits;

// The draft queue as the running application's draft manager answers it. Fails the open step when there is
// no service manager or draft manager.
std::vector<dastrel::DraftQueueItem> draftItems(RunWaits& waits);

// Waits until the draft queue holds none of `ids`; fails the open step after the upload limit.
void waitForUploads(RunWaits& waits, const std::vector<std::string>& ids);

}  // namespace testsupport
