// Binds a test HTTP server with a full listen backlog and runs it on a thread of its own; serves each of
// its connections on a thread of its own.
//
// The server ignores stop() until its thread is listening, so a server stopped before it got any
// request would run on for ever; `listenInBackground` returns only once the server is listening (or
// after 10 s), so that stop() always ends it.
#pragma once

#include <chrono>
#include <cstddef>
#include <functional>
#include <string>
#include <thread>

namespace httplib {
class Server;
class SSLServer;
struct Request;
struct Response;
}  // namespace httplib

namespace testsupport {

// Starts `server`, already bound to its port, on a new thread and waits until it listens. The caller
// stops the server and joins the thread.
std::thread listenInBackground(httplib::Server& server);

// Binds `server` to `preferredPort` of `host` when it is given and free, else to a free port, and returns
// the port (0 or less when binding failed). The
// socket listens with the system's full backlog instead of the server library's 5, so that a burst of
// parallel connections is not dropped and retried by the client's kernel a second later.
int bindWithFullBacklog(httplib::Server& server, const std::string& host, int preferredPort = 0);

// How serveConnectionsOnThreadsOfTheirOwn serves connections.
struct ConnectionThreadOptions {
    // The most threads serving at once; past it, connections wait for the first thread free.
    std::size_t limit = 1024;
    // The longest a connection may take to send a request in full, header and body: from the start of its
    // TLS handshake, or from the end of its previous answer, until its handler starts. Past it the
    // connection is closed. The server library's read timeout bounds each read only, so a client that
    // sends a byte now and then would otherwise hold its thread for ever.
    std::chrono::milliseconds requestTimeout{5000};
    // How long a thread without a connection waits for one before it ends.
    std::chrono::milliseconds idleTimeout{10000};
    // Starts a thread that runs `work`; throws std::system_error when it cannot. Empty: std::thread.
    std::function<std::thread(std::function<void()>)> startThread;
};

// From the next listen on, `server` serves each connection on a thread of its own: an idle one when there
// is one, else a new one, up to `options.limit` threads (past that, connections wait for the first thread
// free). The server library's fixed pool lets connections that hold a thread without a request starve
// every other client: a client that never sends its TLS handshake holds its thread until the read timeout,
// and a kept-alive connection until its idle timeout. A connection that takes longer than
// `options.requestTimeout` to send a request in full is closed, and a thread idle for
// `options.idleTimeout` ends, so that the threads of a burst do not stay. When no thread can be started, a
// connection waits for a thread that serves already, or is served on the listening thread when there is
// none. One more thread keeps the deadlines. The server's logger and its TLS context's info callback are
// taken for the deadlines. REQUIRES: the server is not listening; its handlers are made by
// boundedRequestHandler (the time of one that is not counts towards its request's bound).
void serveConnectionsOnThreadsOfTheirOwn(httplib::SSLServer& server, ConnectionThreadOptions options = {});

using RequestHandler = std::function<void(const httplib::Request&, httplib::Response&)>;

// `handler` for a server that serveConnectionsOnThreadsOfTheirOwn serves: it ends its connection's request
// deadline and then runs `handler`. The server library reads a request's body after the routing starts and
// before it calls the handler, so the handler's start is the first moment the whole request is in; the
// time the handler takes is never cut short. A request that no such handler answers (an unknown path, a
// malformed request) keeps its deadline until its answer is written.
RequestHandler boundedRequestHandler(RequestHandler handler);

}  // namespace testsupport
