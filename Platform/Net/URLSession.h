// An HTTP client session: the stand-in of the phone OS's URL session, over libcurl.
//
// A session runs its requests on one background transfer thread of its own (a libcurl multi handle), so
// many requests in flight need no more threads. It has an in-memory cookie jar of its own: cookies that
// responses set are sent back on later requests of the same session to hosts and paths they match, and
// never to another session. Nothing a session does is logged.
//
// Completions: every completion is called exactly once, on the session's callback queue: one thread
// owned by the session that runs completions one at a time, in the order the tasks finished. It is never
// the caller's thread (even a request refused at once completes there) and never the transfer thread. A
// completion may use the session again (start or cancel tasks, read cookies) and may drop the last
// reference to it. A completion that blocks delays the other completions of the session.
//
// Destruction: tasks still running complete with NetError cancelled. When the last reference goes away
// on any thread but the callback queue, the destructor returns after every completion has run; on the
// callback queue, the remaining completions run right after the current one returns.
//
// Thread safety: all methods may be called from any thread at the same time.
#pragma once

#include "Platform/Foundation/Result.h"
#include "Platform/Foundation/URL.h"
#include "Platform/Foundation/URLRequest.h"
#include "Platform/Net/Cookie.h"
#include "Platform/Net/DataTask.h"
#include "Platform/Net/Export.h"
#include "Platform/Net/Response.h"
#include "Platform/Net/URLSessionConfiguration.h"

#include <functional>
#include <memory>
#include <vector>

namespace platform::net {

class CallbackQueue;
class TransferLoop;

class PLATFORM_NET_EXPORT URLSession {
public:
    using Completion = std::function<void(foundation::Result<Response>)>;

    // A new session. Throws NetError(invalidTrustAnchor) when the configuration's extra trust anchor
    // holds no PEM certificate or its file cannot be read.
    static std::shared_ptr<URLSession> make(URLSessionConfiguration configuration = {});

    ~URLSession();
    URLSession(const URLSession&) = delete;
    URLSession& operator=(const URLSession&) = delete;

    const URLSessionConfiguration& configuration() const { return configuration_; }

    // Starts `request` and returns its task. The completion gets, on the callback queue:
    // - success with the response of any HTTP status (2xx, 4xx, 5xx, and 3xx when redirects are not
    //   followed), all its headers in order, and the body;
    // - failure with a NetError: invalidURL (not http/https or no host), invalidRequest (a method or
    //   header with control characters or a bad name), timeout, cannotConnect, tls, tooManyRedirects,
    //   responseTooLarge (a body, decoded, over the configuration's maximumResponseBodyBytes), cancelled or
    //   other.
    // Headers go as the request has them (values joined by URLRequest::addValue stay joined); the client
    // adds no "Expect: 100-continue" and no Content-Type of its own. POST, PUT and PATCH always send a
    // body (empty when the request has none); other methods send one only when the request has it.
    std::shared_ptr<DataTask> dataTask(foundation::URLRequest request, Completion completion);

    // Adds `cookie` to the jar as if `url` had set it, replacing a cookie with the same name, domain and
    // path. An empty domain means the URL's host only; an empty path means "/". Returns false (and
    // stores nothing) when the URL is not http/https with a host, the domain does not match the URL's
    // host, or the name or value has characters a cookie cannot carry.
    bool setCookie(const Cookie& cookie, const foundation::URL& url);

    // Every cookie in the jar, set by responses or by setCookie (expired ones are left out).
    std::vector<Cookie> cookies() const;

    // Empties the jar.
    void clearCookies();

private:
    URLSession(URLSessionConfiguration configuration, std::shared_ptr<TransferLoop> loop);

    const URLSessionConfiguration configuration_;
    std::shared_ptr<TransferLoop> loop_;
};

}  // namespace platform::net
