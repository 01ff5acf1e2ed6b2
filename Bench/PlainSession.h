// The plain HTTPS client of the benchmarks' network floors: a Platform/Net session that trusts the
// platform server's test authority, a request sent, and one sent and waited for.
//
// Thread safety: any thread (not the session's callback queue).
#pragma once

#include "Platform/Foundation/URLRequest.h"
#include "Platform/Net/URLSession.h"

#include <chrono>
#include <future>
#include <memory>
#include <stdexcept>
#include <string>

namespace bench {

inline std::shared_ptr<platform::net::URLSession> plainSession(const std::string& certificateAuthorityPEM) {
    platform::net::URLSessionConfiguration configuration;
    configuration.extraTrustAnchorPEM = certificateAuthorityPEM;
    return platform::net::URLSession::make(configuration);
}

// Sends `request`; its result (a response of any HTTP status, or a transport failure) comes to the future.
inline std::future<platform::foundation::Result<platform::net::Response>> send(
    platform::net::URLSession& session, platform::foundation::URLRequest request) {
    auto answer = std::make_shared<std::promise<platform::foundation::Result<platform::net::Response>>>();
    auto future = answer->get_future();
    session.dataTask(std::move(request), [answer](auto result) { answer->set_value(std::move(result)); });
    return future;
}

// Waits for the response `future` brings. Throws std::runtime_error on a transport failure or when no answer
// came within `limit`.
inline platform::net::Response awaitResponse(std::future<platform::foundation::Result<platform::net::Response>>& future,
                                             std::chrono::seconds limit) {
    if (future.wait_for(limit) != std::future_status::ready) throw std::runtime_error("no answer in time");
    auto result = future.get();
    if (result.isFailure()) throw std::runtime_error(result.error()->description());
    return std::move(result.value());
}

// Sends `request` and waits for its response (any HTTP status). Throws std::runtime_error on a transport
// failure or when no answer came within `limit`.
inline platform::net::Response sendAndWait(platform::net::URLSession& session, platform::foundation::URLRequest request,
                                           std::chrono::seconds limit) {
    auto future = send(session, std::move(request));
    return awaitResponse(future, limit);
}

}  // namespace bench
