// One request on its way: a libcurl easy handle set up from a URLRequest, and the response it collects.
// Internal to the network layer; a transfer lives on its session's transfer thread only.
#pragma once

#include "Platform/Foundation/Result.h"
#include "Platform/Foundation/URLRequest.h"
#include "Platform/Net/Export.h"
#include "Platform/Net/Response.h"
#include "Platform/Net/TrustStore.h"

#include <curl/curl.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace platform::net {

// What every transfer of a session shares. The pointed-to values outlive the session's transfers.
struct PLATFORM_NET_EXPORT TransferSettings {
    double timeoutIntervalForRequest;
    bool followRedirects;
    long maximumRedirects;
    std::size_t maximumBodyBytes;  // decoded
    TrustStore* trustStore;  // null: libcurl's default authorities
    CURLSH* cookieShare;
};

class PLATFORM_NET_EXPORT Transfer {
public:
    using Completion = std::function<void(foundation::Result<Response>)>;

    // Sets up the easy handle. Throws NetError invalidURL (not http/https with a host) or invalidRequest
    // (a method or header that cannot be sent), or other when libcurl refuses an option.
    Transfer(std::uint64_t identifier, foundation::URLRequest request, const TransferSettings& settings);
    ~Transfer();
    Transfer(const Transfer&) = delete;
    Transfer& operator=(const Transfer&) = delete;

    std::uint64_t identifier() const { return identifier_; }
    CURL* handle() const { return handle_; }
    const foundation::URLRequest& request() const { return request_; }

    // The outcome once libcurl finished the transfer with `code`: the response for CURLE_OK, else the
    // NetError of the matching kind (responseTooLarge for a body over the settings' limit).
    foundation::Result<Response> result(CURLcode code);
    // True, once per transfer, when libcurl failed with a send or receive error (or got nothing) on a
    // reused connection before any of a response arrived, for a method that may be sent again: the
    // server closed its idle kept connection as the request went out. The handle is then set to open a
    // fresh connection; the caller adds it again.
    bool prepareRetryOnFreshConnection(CURLcode code);

private:
    static std::size_t onHeader(char* data, std::size_t size, std::size_t count, void* transfer);
    static std::size_t onBody(char* data, std::size_t size, std::size_t count, void* transfer);

    void setUp(const TransferSettings& settings);
    void setMethodAndBody();
    void setHeaders();
    void addHeaderLine(std::string_view line);

    const std::uint64_t identifier_;
    const foundation::URLRequest request_;
    CURL* handle_ = nullptr;
    curl_slist* headerList_ = nullptr;
    std::vector<std::pair<std::string, std::string>> responseHeaders_;
    const std::size_t maximumBodyBytes_;
    foundation::Data body_;
    bool tooLarge_ = false;  // the body grew past maximumBodyBytes_; the transfer was stopped
    bool received_ = false;  // any header line or body byte of a response
    bool retried_ = false;
};

}  // namespace platform::net
