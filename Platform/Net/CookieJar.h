// A session's in-memory cookie jar: libcurl's cookie engine in a share handle that every transfer of the
// session uses. Internal to the network layer.
//
// Transfers store the cookies their responses set and send the matching ones; the methods here read and
// change the jar from any thread through a control handle of their own. Nothing is ever written to disk.
//
// Thread safety: all methods may be called from any thread; libcurl locks the jar through our callbacks.
#pragma once

#include "Platform/Foundation/URL.h"
#include "Platform/Net/Cookie.h"
#include "Platform/Net/Export.h"

#include <curl/curl.h>

#include <array>
#include <mutex>
#include <vector>

namespace platform::net {

class PLATFORM_NET_EXPORT CookieJar {
public:
    // Throws NetError(other) when libcurl cannot make the share handle.
    CookieJar();
    // REQUIRES: no transfer uses share() any more.
    ~CookieJar();
    CookieJar(const CookieJar&) = delete;
    CookieJar& operator=(const CookieJar&) = delete;

    // The share handle transfers attach with CURLOPT_SHARE.
    CURLSH* share() const { return share_; }

    // See URLSession::setCookie.
    bool set(const Cookie& cookie, const foundation::URL& url);
    std::vector<Cookie> all() const;
    void clear();

private:
    static void lock(CURL*, curl_lock_data data, curl_lock_access, void* jar);
    static void unlock(CURL*, curl_lock_data data, void* jar);

    std::array<std::mutex, CURL_LOCK_DATA_LAST> locks_;
    CURLSH* share_ = nullptr;
    mutable std::mutex controlMutex_;
    CURL* control_ = nullptr;
};

}  // namespace platform::net
