// The record data service's network adapter over the SDK's REST client: each request from script is
// turned into a REST request of the signed-in user (RestRequestConversion.h), kept cancellable under a
// token in the request storage, sent, and its answer handed back as a Response or a NetworkError.
//
// Outcomes of `sendRequest`, each delivered at most once and only while the backing exists:
// - a REST success of any status, and a REST failure that carries an answer body (an HTTP status outside
//   2xx), reach `onResponse` with the answer's status, headers and body (none when not UTF-8);
// - every other failure reaches `onError`: type timeout for a transport time-out or no connection,
//   unspecified otherwise, with the message "<sanitised path> could not be reached"
//   (RequestPathSanitizer.h);
// - a request that cannot be converted (OPTIONS, a body that is not UTF-8, an unsafe path or header)
//   is never sent: the token is empty and `onError` (unspecified, same message) follows once, from
//   another thread.
// Log lines hold the sanitised path and a body's length, never a body, a record id or a header.
//
// Thread safety: `sendRequest` and `cancelRequest` may be called from any thread at the same time; the
// callbacks run on the REST client's completion thread, or a global queue for refused requests.
#pragma once

#include "Dastrel/Sources/CumulexPluginDastrel/NetworkAdapter/NetworkAdapter.h"
#include "Gallowin/Domain/Setup/NetworkRestClient.h"
#include "Gallowin/Domain/Setup/RequestStorage.h"
#include "Gallowin/Export.h"
#include "Platform/Foundation/Error.h"

#include <memory>
#include <string>
#include <variant>

namespace gallowin {

class GALLOWIN_EXPORT NetworkAdapterBacking : public dastrel::NetworkAdapter {
public:
    // The stateless mapping of REST failures.
    struct GALLOWIN_EXPORT pure {
        // timeout for a transport failure whose network error is a time-out or no connection; unspecified
        // for every other error. The message is the error's description.
        static dastrel::NetworkError mapError(const platform::foundation::Error& error);
        // A Response for an HTTP-status failure that carries a body; otherwise logs the error's
        // description and gives mapError(error).
        static std::variant<dastrel::Response, dastrel::NetworkError> parseErrorBody(
            const platform::foundation::Error& error);
    };

    // Without `restAPI`, each send looks up QVRestAPI::shared() afresh; without `storage`, a new
    // NetworkAdapterRequestStorage is used.
    explicit NetworkAdapterBacking(std::shared_ptr<NetworkRestClient> restAPI = nullptr,
                                   std::shared_ptr<RequestStorage> storage = nullptr);
    ~NetworkAdapterBacking() override;
    NetworkAdapterBacking(const NetworkAdapterBacking&) = delete;
    NetworkAdapterBacking& operator=(const NetworkAdapterBacking&) = delete;

    std::string sendRequest(const dastrel::Request& request, ResponseHandler onResponse,
                            ErrorHandler onError) override;
    // Cancels through the request storage: the request is forgotten and its transfer stopped. If the
    // client still completes it, its callback is called as usual.
    void cancelRequest(const std::string& token) override;

    const std::shared_ptr<RequestStorage>& requestStorage() const;

private:
    struct Core;
    std::shared_ptr<Core> core_;
};

}  // namespace gallowin
