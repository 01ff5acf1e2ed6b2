/*
 * Passes a session's calls to one TransferLoop, which starts the requests and gives access to the
 * cookie jar. The session itself adds only the task numbering and its kept configuration.
 */
#include "Platform/Net/URLSession.h"

#include "Platform/Net/NetError.h"
#include "Platform/Net/TransferLoop.h"

#include <curl/curl.h>

#include <atomic>
#include <mutex>

namespace platform::net {

namespace {

// Shared by all sessions, so an identifier is not repeated between them; the first task gets 1.
std::atomic<std::uint64_t> nextTaskIdentifier{1};

// When the lambda throws, the once_flag stays unset, so the next make tries the initialisation
// again.
void initializeLibcurlOnce() {
    static std::once_flag once;
    std::call_once(once, [] {
        if (curl_global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK) throw NetError(NetError::Kind::other);
    });
}

}  // namespace

std::shared_ptr<URLSession> URLSession::make(URLSessionConfiguration configuration) {
    initializeLibcurlOnce();
    // The loop must be built before the next line moves the configuration away.
    auto loop = std::make_shared<TransferLoop>(configuration);
    return std::shared_ptr<URLSession>(new URLSession(std::move(configuration), std::move(loop)));
}

URLSession::URLSession(URLSessionConfiguration configuration, std::shared_ptr<TransferLoop> loop)
    : configuration_(std::move(configuration)), loop_(std::move(loop)) {}

URLSession::~URLSession() = default;

std::shared_ptr<DataTask> URLSession::dataTask(foundation::URLRequest request, Completion completion) {
    // Calling an empty std::function throws, so a missing completion becomes one that does
    // nothing.
    if (!completion) completion = [](foundation::Result<Response>) {};
    const std::uint64_t identifier = nextTaskIdentifier.fetch_add(1);
    // Takes the request unmoved, because start consumes it on the next line.
    std::shared_ptr<DataTask> task(new DataTask(identifier, request, loop_));
    loop_->start(identifier, std::move(request), std::move(completion));
    return task;
}

bool URLSession::setCookie(const Cookie& cookie, const foundation::URL& url) {
    return loop_->cookieJar().set(cookie, url);
}

std::vector<Cookie> URLSession::cookies() const { return loop_->cookieJar().all(); }

void URLSession::clearCookies() { loop_->cookieJar().clear(); }

}  // namespace platform::net
