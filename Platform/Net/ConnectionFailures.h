// Where the network layer tells whoever listens that a request got no connection at all (NetError
// cannotConnect: host unknown, connection refused or unreachable), with the request's URL. The host's
// connectivity monitor hears so that its server went away before the machine's path changes, if it ever
// does. Process-wide, as the machine's path is.
//
// Thread safety: all functions may be called from any thread. Observers run on the transfer thread of the
// session whose request failed, before its completion is posted, never under a lock of this file: they
// must not block and should only hand the news on. An observer may still be called once after its
// removal returned, when a report was under way.
#pragma once

#include "Platform/Foundation/URL.h"
#include "Platform/Net/Export.h"

#include <cstdint>
#include <functional>

namespace platform::net {

using ConnectionFailureObserver = std::function<void(const foundation::URL&)>;

// Adds `observer`; returns its token for removeConnectionFailureObserver.
PLATFORM_NET_EXPORT std::uint64_t addConnectionFailureObserver(ConnectionFailureObserver observer);

// Removes the observer of `token`; nothing for an unknown token.
PLATFORM_NET_EXPORT void removeConnectionFailureObserver(std::uint64_t token);

// Tells every observer that a request to `url` got no connection. Sessions call it.
PLATFORM_NET_EXPORT void reportConnectionFailure(const foundation::URL& url);

}  // namespace platform::net
