// A publisher of adapter snapshots over a data service's subscribeToAdapter. Each subscriber gets its
// own adapter subscription: every success is a value (demand is not consulted), a failure is a failure
// completion (later results are still forwarded), and cancelling runs the subscription's unsubscribe
// closure.
//
// Thread safety: subscribe from any thread; events arrive on the thread the data service calls back on.
#pragma once

#include "Dastrel/Export.h"
#include "Dastrel/Sources/Core/AdapterRequestContext.h"
#include "Platform/Foundation/JSONFwd.h"
#include "Platform/Reactive/Publisher.h"

#include <memory>
#include <optional>
#include <string>

namespace dastrel {

class DataServiceProtocol;

class DASTREL_EXPORT WirePublisher {
public:
    WirePublisher(std::shared_ptr<DataServiceProtocol> dataService, std::string adapterId, std::string config,
                  std::optional<AdapterRequestContext> requestContext);

    platform::reactive::Publisher<platform::foundation::JSON> publisher() const;
    operator platform::reactive::Publisher<platform::foundation::JSON>() const { return publisher(); }

private:
    std::shared_ptr<DataServiceProtocol> service_;
    std::string adapterId_;
    std::string config_;
    std::optional<AdapterRequestContext> requestContext_;
};

}  // namespace dastrel
