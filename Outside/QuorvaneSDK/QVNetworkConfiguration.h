// Process-wide network settings of the SDK: the extra certificate authority that every session made by
// the SDK (and by hosts that ask for `sessionConfiguration()`) trusts besides the system's.
//
// Tests set the local platform server's authority here so that the REST client reaches it over verified
// TLS. Sessions read the setting when they are made; the REST client remakes its session when the
// setting changes.
//
// Thread safety: all functions may be called from any thread at the same time.
#pragma once

#include "Outside/QuorvaneSDK/Export.h"
#include "Platform/Net/URLSessionConfiguration.h"

#include <cstdint>
#include <optional>
#include <string>

namespace outside::quorvanesdk {

class OUTSIDE_QUORVANE_SDK_EXPORT QVNetworkConfiguration {
public:
    QVNetworkConfiguration() = delete;

    // PEM text of one or more extra authorities; nothing trusts the system's authorities only.
    static void setExtraTrustAnchorPEM(std::optional<std::string> pem);
    static std::optional<std::string> extraTrustAnchorPEM();

    // The default session configuration (60-second time-out, redirects not followed) with the extra
    // anchor applied.
    static platform::net::URLSessionConfiguration sessionConfiguration();

    // Grows by one on every change of the settings; lets holders of sessions notice a change.
    static std::uint64_t generation();
};

}  // namespace outside::quorvanesdk
