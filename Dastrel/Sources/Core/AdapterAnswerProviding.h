// A data service that can hand an invoke's answer over unmapped (AdapterAnswer), for callers that read
// the library's answer text straight into their own type. DataService and BatchingDataService are such
// services; callers holding a DataServiceProtocol ask for it with dynamic_cast.
//
// Thread safety: as the implementing service.
#pragma once

#include "Dastrel/Export.h"
#include "Dastrel/Sources/Core/AdapterAnswer.h"
#include "Dastrel/Sources/Core/AdapterRequestContext.h"

#include <optional>
#include <string>

namespace dastrel {

class DASTREL_EXPORT AdapterAnswerProviding {
public:
    virtual ~AdapterAnswerProviding() = default;

    // Runs the adapter once as invokeAdapter does; `callback` is called exactly once, where
    // invokeAdapter's callback would be, with the answer before mapping.
    virtual void invokeAdapterForAnswer(const std::string& adapterId, const std::string& config,
                                        const std::optional<AdapterRequestContext>& requestContext,
                                        AdapterAnswerCallback callback) = 0;
};

}  // namespace dastrel
