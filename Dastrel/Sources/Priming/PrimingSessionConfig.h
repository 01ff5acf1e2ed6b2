// How a priming session is set up: the handler that hears its events, if any.
//
// Thread safety: a value type; the handler is shared.
#pragma once

#include "Dastrel/Export.h"
#include "Dastrel/Sources/Priming/PrimingEventHandler.h"

#include <memory>

namespace dastrel {

struct DASTREL_EXPORT PrimingSessionConfig {
    PrimingSessionConfig() = default;
    explicit PrimingSessionConfig(std::shared_ptr<PrimingEventHandler> eventHandler)
        : eventHandler(std::move(eventHandler)) {}

    std::shared_ptr<PrimingEventHandler> eventHandler;
};

}  // namespace dastrel
