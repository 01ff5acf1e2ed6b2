// The services of a worker environment: before the worker is ready, the recording substitutes of the
// data service and draft manager (startingState()); once it is ready, the services over the worker's
// objects, its draft queue and its priming service.
//
// Each service is held twice, as the protocol callers use and as the side its successor takes state
// from; both pointers own the same object.
//
// Thread safety: a plain value; the environment guards the one it holds with its mutex.
#pragma once

#include "Corvessa/Export.h"
#include "Dastrel/Sources/Core/DataServiceProtocol.h"
#include "Dastrel/Sources/Core/DataServiceStateProviding.h"
#include "Dastrel/Sources/Core/DraftManagerBatch.h"
#include "Dastrel/Sources/Core/DraftManagerProtocol.h"
#include "Dastrel/Sources/CumulexPluginDastrel/DraftQueue/DraftQueue.h"
#include "Dastrel/Sources/Priming/PrimingService.h"

#include <memory>

namespace corvessa {

struct CORVESSA_EXPORT WorkerEnvironmentState {
    // A BatchingDataService and a BatchingDraftManager; no draft queue, no priming service.
    static WorkerEnvironmentState startingState();

    // Sets both views of the data service (or draft manager) to `service`.
    template <class Service>
    void setDataService(const std::shared_ptr<Service>& service) {
        dataService = service;
        dataServiceState = service;
    }
    template <class Service>
    void setDraftManager(const std::shared_ptr<Service>& service) {
        draftManager = service;
        draftManagerBatching = service;
    }

    std::shared_ptr<dastrel::DataServiceProtocol> dataService;
    std::shared_ptr<dastrel::DataServiceStateProviding> dataServiceState;
    std::shared_ptr<dastrel::DraftManagerProtocol> draftManager;
    std::shared_ptr<dastrel::BatchingDraftManagerProtocol> draftManagerBatching;
    std::shared_ptr<dastrel::DraftQueue> draftQueue;
    std::shared_ptr<dastrel::PrimingService> primingService;
};

}  // namespace corvessa
