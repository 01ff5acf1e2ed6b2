// Turns a request from script into a request of the SDK's REST client, for the network adapter backing.
//
// The method maps to the REST method of the same name ("OPTIONS" is refused). The path must be a path on
// the instance: it begins with "/", not with "//", and holds no CR, LF or NUL. Header names and values,
// and the boundary, hold no CR or LF. The script's headers are copied except "Authorization", "Cookie",
// "Host" and "Content-Length", which only the client sets, and the framing and hop-by-hop headers
// "Transfer-Encoding", "Connection", "Upgrade", "Expect", "TE", "Trailer", "Keep-Alive" and
// "Proxy-Authorization" (any letter case); each dropped name is logged once per request, at warning
// level, without its value. "X-Tattlex-Entity-Encoding" is sent as "false" whatever the script set under
// any spelling of that name. A `body` text (valid UTF-8) is sent
// as "application/json"; otherwise `bodyData` as "multipart/form-data; boundary=" + the boundary (or
// nothing). `host`, `priority` and the tracing context are not used.
//
// Thread safety: stateless; any thread.
#pragma once

#include "Dastrel/Sources/CumulexPluginDastrel/NetworkAdapter/Request.h"
#include "Gallowin/Domain/Setup/NetworkAdapterError.h"
#include "Outside/QuorvaneSDK/QVRestRequest.h"

#include <variant>

namespace gallowin {

std::variant<outside::quorvanesdk::QVRestRequest, NetworkAdapterError> toRestRequest(const dastrel::Request& request);

}  // namespace gallowin
