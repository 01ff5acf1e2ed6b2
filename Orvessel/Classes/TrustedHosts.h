// Which hosts may receive the signed-in user's credentials: hosts under the maker's service domain
// suffixes (a deployment setting, e.g. ".example.com"), and hosts of the user's own credential URLs
// (API, instance and community URLs, and service domains given as URLs).
//
// A suffix matches only a host that ends with it including its leading dot, so the bare domain
// "example.com" does not match ".example.com". Hosts compare without regard to letter case.
//
// Thread safety: immutable after construction; may be read from any thread.
#pragma once

#include "Orvessel/Export.h"
#include "Platform/Foundation/URL.h"

#include <set>
#include <string>
#include <vector>

namespace outside::quorvanesdk {
class QVOAuthCredentials;
}

namespace orvessel {

class ORVESSEL_EXPORT TrustedHosts {
public:
    // `domainSuffixes` without a leading dot get one. `credentials` may be null (no user hosts).
    TrustedHosts(const std::vector<std::string>& domainSuffixes,
                 const outside::quorvanesdk::QVOAuthCredentials* credentials);

    // True when the URL has a host that is under a suffix or is one of the user's hosts.
    bool isTrusted(const platform::foundation::URL& url) const;

    const std::set<std::string>& userHosts() const { return userHosts_; }

private:
    std::vector<std::string> suffixes_;
    std::set<std::string> userHosts_;
};

}  // namespace orvessel
