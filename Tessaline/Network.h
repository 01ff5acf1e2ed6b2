// The authenticated transport to the platform's REST API that the host hands to plugins and services.
//
// A URL that is only a path ("/services/data/v58.0/...") is resolved against the signed-in user's
// instance. Both operations return at once and call their completion exactly once when the exchange
// ends, on any thread: callers that need a particular queue re-dispatch inside the completion. A failure
// arrives as the completion's error.
//
// Thread safety: implementations accept calls from any thread.
#pragma once

#include "Platform/Foundation/Data.h"
#include "Platform/Foundation/Error.h"
#include "Platform/Foundation/URLRequest.h"
#include "Tessaline/Export.h"
#include "Tessaline/NetRequest.h"
#include "Tessaline/NetworkRequest.h"

#include <functional>
#include <optional>

namespace tessaline {

class TESSALINE_EXPORT Network {
public:
    // The response body, the error and the URL response, each when there is one.
    using SendRequestCompletion =
        std::function<void(std::optional<platform::foundation::Data>, platform::foundation::ErrorPtr,
                           std::optional<platform::foundation::HTTPURLResponse>)>;
    // The response body or the error.
    using PerformRequestCompletion =
        std::function<void(std::optional<platform::foundation::Data>, platform::foundation::ErrorPtr)>;

    virtual ~Network() = default;

    virtual void sendRequest(const NetRequest& request, SendRequestCompletion completion) = 0;
    virtual void performNetworkRequest(const NetworkRequest& request, PerformRequestCompletion completion) = 0;
};

}  // namespace tessaline
