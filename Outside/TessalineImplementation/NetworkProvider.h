// The host's authenticated transport behind tessaline::Network, over the SDK's REST client.
//
// A request URL that is only a path ("/services/data/v56.0/...") goes to the signed-in user's instance;
// a full URL goes where it says. The REST client attaches the user's bearer token only for the
// instance's own origin over https, so full URLs to other hosts go without it; a request whose
// `requiresAuthentication` is false goes without it too. Method, headers, body and time-out of the
// request are kept. Redirects are not followed.
//
// Outcomes, each delivered exactly once, on a thread of the REST client's session:
// - an answer with status below 400: its body (possibly empty), no error, the HTTP response;
// - an answer with status 400 or more: no body, a NetworkProviderError httpStatus carrying the status,
//   the HTTP response;
// - no answer: no body, a NetworkProviderError (transport, notSignedIn, invalidRequest), no response.
// `performNetworkRequest` builds the request from method, path and query parameters (strings as they
// are, other JSON values as their JSON text, null values left out) and reports the same way.
// `shouldRefreshOn403` is not acted on: the provider does not refresh sessions.
//
// Thread safety: all methods may be called from any thread at the same time.
#pragma once

#include "Outside/QuorvaneSDK/QVRestAPI.h"
#include "Outside/TessalineImplementation/Export.h"
#include "Tessaline/Network.h"

namespace outside::tessalineimplementation {

class OUTSIDE_TESSALINE_IMPLEMENTATION_EXPORT NetworkProvider : public tessaline::Network {
public:
    // Sends through `restAPI`, which must outlive the provider.
    explicit NetworkProvider(quorvanesdk::QVRestAPI& restAPI = quorvanesdk::QVRestAPI::shared());
    NetworkProvider(const NetworkProvider&) = delete;
    NetworkProvider& operator=(const NetworkProvider&) = delete;

    void sendRequest(const tessaline::NetRequest& request, SendRequestCompletion completion) override;
    void performNetworkRequest(const tessaline::NetworkRequest& request, PerformRequestCompletion completion) override;

private:
    quorvanesdk::QVRestAPI& restAPI_;
};

}  // namespace outside::tessalineimplementation
