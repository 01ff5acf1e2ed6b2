// The table of the network adapter backing's requests in flight, by token.
//
// Thread safety: implementations accept every call from any thread. `cancelRequest` must not hold
// anything that the request's completion takes (the completion calls `removeRequest`), since a client
// may complete synchronously inside QVRestRequest::cancel().
#pragma once

#include "Gallowin/Export.h"
#include "Outside/QuorvaneSDK/QVRestRequest.h"

#include <string>

namespace gallowin {

class GALLOWIN_EXPORT RequestStorage {
public:
    virtual ~RequestStorage() = default;

    // Keeps `request` and returns the new token that names it.
    virtual std::string storeRequest(const outside::quorvanesdk::QVRestRequest& request) = 0;
    // Forgets the request named by `token` and cancels it; an unknown token is ignored.
    virtual void cancelRequest(const std::string& token) = 0;
    // Forgets the request named by `token` without cancelling it; an unknown token is ignored.
    virtual void removeRequest(const std::string& token) = 0;
};

}  // namespace gallowin
