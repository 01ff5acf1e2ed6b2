// The older single entry point of the data service: a subscription whose callback says when it wants
// no more results.
//
// Thread safety: as the implementing service.
#pragma once

#include "Dastrel/Export.h"
#include "Dastrel/Sources/Core/AdapterRequestContext.h"
#include "Dastrel/Sources/Core/AdapterResult.h"

#include <functional>
#include <optional>
#include <string>

namespace dastrel {

class DASTREL_EXPORT DataServiceProtocolDeprecated {
public:
    using ExecuteCallback = std::function<bool(AdapterResult)>;

    virtual ~DataServiceProtocolDeprecated() = default;

    // Subscribes; every result goes to `callback`, which returns true when it wants no more, and that
    // ends the subscription. The returned closure ends it too.
    virtual std::function<void()> executeAdapter(const std::string& adapterId, const std::string& config,
                                                 const std::optional<AdapterRequestContext>& requestContext,
                                                 ExecuteCallback callback) = 0;
};

}  // namespace dastrel
