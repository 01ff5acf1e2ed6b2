/*
 * Reads the draft queue through the running application's service manager and polls it until given
 * drafts have left it. The manager answers through callbacks, so draftItems() turns the main loop
 * until the answer has arrived there, and waitForUploads() repeats that reading with a pause
 * between rounds.
 */
#include "TestSupport/HostRunner/RunnerDrafts.h"

#include "Gallowin/Domain/Service/GallowinManager.h"
#include "Platform/Dispatch/DispatchQueue.h"
#include "TestSupport/HostRunner/RunFailure.h"
#include "TestSupport/HostRunner/RunWaits.h"
#include "TestSupport/HostRunner/RunningApplication.h"

#include <algorithm>
#include <memory>
#include <optional>

namespace testsupport {

namespace {

using Clock = std::chrono::steady_clock;

// How long the queue may take to upload the drafts once the connection is back.
constexpr std::chrono::seconds kUploadLimit{60};

}  // namespace

std::vector<dastrel::DraftQueueItem> draftItems(RunWaits& waits) {
    const auto manager = runningServiceManager();
    if (!manager) throw RunFailure(waits.stepName(), "no service manager");
    // Shared with the callbacks, because a wait that fails leaves this function while an answer
    // may still be on its way.
    auto answer = std::make_shared<std::optional<platform::foundation::Result<dastrel::DraftManagerState>>>();
    manager->requestDraftManager(
        [answer](std::shared_ptr<dastrel::DraftManagerProtocol> drafts, platform::foundation::ErrorPtr error) {
            if (!drafts) {
                // Both outcomes are stored from the main queue, so the answer is written on the
                // thread that the wait reads it on.
                platform::dispatch::DispatchQueue::main()->async([answer, error] {
                    *answer = platform::foundation::Result<dastrel::DraftManagerState>::failure(error);
                });
                return;
            }
            drafts->getQueue([answer](platform::foundation::Result<dastrel::DraftManagerState> result) {
                platform::dispatch::DispatchQueue::main()->async(
                    [answer, result = std::move(result)] { *answer = result; });
            });
        });
    waits.waitFor("the draft queue", kStepLimit, [&] { return answer->has_value(); });
    if ((*answer)->isFailure()) {
        const auto& error = (*answer)->error();
        throw RunFailure(waits.stepName(), "no draft queue: " + (error ? error->description() : "no draft manager"));
    }
    return (*answer)->value().items;
}

void waitForUploads(RunWaits& waits, const std::vector<std::string>& ids) {
    const auto deadline = Clock::now() + kUploadLimit;
    for (;;) {
        // Each round asks anew. An id that the queue does not hold counts as uploaded, so empty
        // `ids` return after one reading.
        const auto items = draftItems(waits);
        const bool pending = std::any_of(items.begin(), items.end(), [&](const auto& item) {
            return std::find(ids.begin(), ids.end(), item.id) != ids.end();
        });
        if (!pending) return;
        // Checked only after a reading that still found a draft, so uploads seen complete pass
        // even when late.
        if (Clock::now() > deadline) {
            throw RunFailure(waits.stepName(),
                             "the drafts were not uploaded within " + std::to_string(kUploadLimit.count()) + " s");
        }
        waits.pause(waits.stepName(), "a moment for the uploads", std::chrono::milliseconds(200));
    }
}

}  // namespace testsupport
