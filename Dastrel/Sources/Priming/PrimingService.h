// Creates priming sessions.
//
// Thread safety: every operation may be called from any thread; each completion is called exactly once.
#pragma once

#include "Dastrel/Export.h"
#include "Dastrel/Sources/Priming/PrimingSession.h"
#include "Dastrel/Sources/Priming/PrimingSessionConfig.h"
#include "Platform/Foundation/Result.h"

#include <functional>
#include <memory>

namespace dastrel {

class DASTREL_EXPORT PrimingService {
public:
    using SessionCompletion = std::function<void(platform::foundation::Result<std::shared_ptr<PrimingSession>> result)>;

    virtual ~PrimingService() = default;

    // A new session whose events go to `config.eventHandler`. Fails with a PrimingError.
    virtual void createPrimingSession(const PrimingSessionConfig& config, SessionCompletion completion) = 0;
};

}  // namespace dastrel
