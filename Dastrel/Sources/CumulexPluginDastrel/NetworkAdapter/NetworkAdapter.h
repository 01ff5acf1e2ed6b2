// A service that executes requests from script.
//
// Thread safety: implementations accept calls from any thread and may call back from any thread.
#pragma once

#include "Dastrel/Export.h"
#include "Dastrel/Sources/CumulexPluginDastrel/NetworkAdapter/NetworkError.h"
#include "Dastrel/Sources/CumulexPluginDastrel/NetworkAdapter/Request.h"
#include "Dastrel/Sources/CumulexPluginDastrel/NetworkAdapter/Response.h"

#include <functional>
#include <string>

namespace dastrel {

class DASTREL_EXPORT NetworkAdapter {
public:
    using ResponseHandler = std::function<void(const Response& response)>;
    using ErrorHandler = std::function<void(const NetworkError& error)>;

    virtual ~NetworkAdapter() = default;

    // Starts `request` and returns at once with a token that names it for cancelRequest(). The outcome
    // arrives later through `onResponse` or `onError`.
    virtual std::string sendRequest(const Request& request, ResponseHandler onResponse, ErrorHandler onError) = 0;

    // Cancels the request named by `token`; what it still reports is the adapter's affair.
    virtual void cancelRequest(const std::string& token) = 0;
};

}  // namespace dastrel
