// The parsed certificate authorities of a session that trusts an extra anchor, built once and handed to
// every TLS connection of the session, so a new connection does not parse the whole bundle again.
// Sessions made with the same bundle share one store (forBundle), so a session made again (an application
// rebuilt on the main thread) does not parse the system's authorities again either.
// Internal to the network layer.
//
// libcurl sets up each new connection's SSL_CTX; `install` (a libcurl SSL_CTX callback) then makes the
// connection use this store. The store carries the verification flags libcurl puts on a store it builds
// itself, so a connection verifies exactly as it would with the bundle handed to libcurl directly.
//
// Thread safety: made on any thread; afterwards immutable. The underlying X509_STORE is reference
// counted and may be used by connections on any thread at the same time.
#pragma once

#include "Platform/Net/Export.h"

#include <curl/curl.h>

#include <memory>
#include <string>
#include <string_view>

struct x509_store_st;

namespace platform::net {

class PLATFORM_NET_EXPORT TrustStore {
public:
    // Parses the PEM certificates of `bundle`. Throws NetError invalidTrustAnchor when it holds none.
    explicit TrustStore(std::string_view bundle);
    // The store of the latest bundle asked for when `bundle` is that same text, else a new one (thrown
    // as the constructor throws), which is then kept in its place. Callable from any thread.
    static std::shared_ptr<TrustStore> forBundle(const std::string& bundle);
    ~TrustStore();
    TrustStore(const TrustStore&) = delete;
    TrustStore& operator=(const TrustStore&) = delete;

    // CURLOPT_SSL_CTX_FUNCTION: makes the SSL_CTX `context` use the TrustStore `store` (shared, not
    // copied). Returns CURLE_OK.
    static CURLcode install(CURL* handle, void* context, void* store);

private:
    x509_store_st* store_;
};

}  // namespace platform::net
