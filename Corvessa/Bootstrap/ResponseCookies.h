// Reads the cookies a response sets: every "Set-Cookie" header (any letter case), for the response's URL.
//
// Each header gives one cookie: "name=value" (blanks around both trimmed) followed by attributes. Domain
// gives ".<domain>" (that domain and its subdomains) and is accepted only when the URL's host
// domain-matches it; without it the cookie is for the URL's host only. Path is taken when it begins with
// "/", else the default path of the URL (its path up to the last "/", or "/"). Secure and HttpOnly are
// flags; Expires and Max-Age are not kept. Headers without "=" or with an empty name, and cookies for
// another domain, are left out.
//
// Thread safety: a pure function.
#pragma once

#include "Corvessa/Export.h"
#include "Platform/Foundation/URLRequest.h"
#include "Platform/Net/Cookie.h"

#include <vector>

namespace corvessa {

// The cookies in header order.
CORVESSA_EXPORT std::vector<platform::net::Cookie> cookiesSetBy(const platform::foundation::HTTPURLResponse& response);

}  // namespace corvessa
