/*
 * Builds the state used before readiness, passing concrete types to the setters so that each
 * object converts to both of its interface pointers.
 */
#include "Corvessa/Worker/WorkerEnvironmentState.h"

#include "Dastrel/Sources/Core/BatchingDataService.h"
#include "Dastrel/Sources/Core/BatchingDraftManager.h"

namespace corvessa {

WorkerEnvironmentState WorkerEnvironmentState::startingState() {
    WorkerEnvironmentState state;
    state.setDataService(dastrel::BatchingDataService::create());
    state.setDraftManager(std::make_shared<dastrel::BatchingDraftManager>());
    return state;
}

}  // namespace corvessa
