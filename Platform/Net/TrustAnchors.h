// The certificate authorities a session trusts when its configuration adds an extra trust anchor.
// Internal to the network layer.
//
// A connection trusts one set of authorities; to trust the extra anchor *in addition* to the system's
// authorities, the bundle is the system's CA file followed by the extra certificates (a session parses
// it into a TrustStore, shared by the sessions of one bundle).
//
// Thread safety: a free function, any thread.
#pragma once

#include "Platform/Net/Export.h"
#include "Platform/Net/URLSessionConfiguration.h"

#include <optional>
#include <string>

namespace platform::net {

// Nothing when the configuration has no extra anchor (libcurl's defaults apply). Otherwise the PEM bundle
// of the system's authorities and the extra ones. Throws NetError(invalidTrustAnchor) when the extra text
// or file holds no PEM certificate, holds a damaged one, or the file cannot be read.
PLATFORM_NET_EXPORT std::optional<std::string> trustBundle(const URLSessionConfiguration& configuration);

}  // namespace platform::net
