// The REST client through which the network adapter backing sends: the SDK's QVRestAPI, or a stand-in
// given to the backing. `QVRestAPINetworkClient` is the SDK client's form of it.
//
// Thread safety: implementations accept `send` from any thread and complete exactly once, on a thread
// of their choosing (never one that waits for the completion).
#pragma once

#include "Gallowin/Export.h"
#include "Outside/QuorvaneSDK/QVRestAPI.h"
#include "Outside/QuorvaneSDK/QVRestRequest.h"

namespace gallowin {

class GALLOWIN_EXPORT NetworkRestClient {
public:
    virtual ~NetworkRestClient() = default;

    // Sends `request`; the completion gets a RestResponse or a RestClientError.
    virtual void send(const outside::quorvanesdk::QVRestRequest& request,
                      outside::quorvanesdk::QVRestAPI::Completion completion) = 0;
};

// Forwards to a QVRestAPI, which must outlive it.
class GALLOWIN_EXPORT QVRestAPINetworkClient : public NetworkRestClient {
public:
    explicit QVRestAPINetworkClient(outside::quorvanesdk::QVRestAPI& client) : client_(client) {}

    void send(const outside::quorvanesdk::QVRestRequest& request,
              outside::quorvanesdk::QVRestAPI::Completion completion) override {
        client_.send(request, std::move(completion));
    }

private:
    outside::quorvanesdk::QVRestAPI& client_;
};

}  // namespace gallowin
