/*
 * Passes main-frame load starts and failures to the runtime controller while it lives, leaving out
 * cancelled loads, which say nothing about the runtime's health.
 */
#include "Corvessa/Container/RuntimeLoadObserver.h"

namespace corvessa {

void RuntimeLoadObserver::loadDidStart(const std::string& /*urlText*/) {
    if (auto controller = controller_.lock()) controller->mainFrameLoadDidStart();
}

void RuntimeLoadObserver::loadDidFail(const platform::web::LoadFailure& failure) {
    if (failure.cancelled) return;
    if (auto controller = controller_.lock()) controller->mainFrameLoadDidFail(failure.description);
}

}  // namespace corvessa
