// Binds a test HTTP server with a full listen backlog and runs it on a thread of its own; serves each of
// its connections on a thread of its own.
//
// The server ignores stop() until its thread is listening, so a server stopped before it got any
// request would run on for ever; `listenInBackground` returns only once the server is listening (or
// after 10 s), so that stop() always ends it.
#pragma once

#include <cstddef>
#include <string>
#include <thread>

namespace httplib {
class Server;
}

namespace testsupport {

// Starts `server`, already bound to its port, on a new thread and waits until it listens. The caller
// stops the server and joins the thread.
std::thread listenInBackground(httplib::Server& server);

// Binds `server` to `preferredPort` of `host` when it is given and free, else to a free port, and returns
// the port (0 or less when binding failed). The
// socket listens with the system's full backlog instead of the server library's 5, so that a burst of
// parallel connections is not dropped and retried by the client's kernel a second later.
int bindWithFullBacklog(httplib::Server& server, const std::string& host, int preferredPort = 0);

// From the next listen on, `server` serves each connection on a thread of its own: an idle one when there
// is one, else a new one, up to `limit` threads (past that, connections wait for the first thread free).
// The server library's fixed pool lets connections that hold a thread without a request starve every
// other client: a client that never sends its TLS handshake holds its thread until the read timeout, and a
// kept-alive connection until its idle timeout. Threads stay until the server stops, so there are as many
// as connections were served at once. REQUIRES: the server is not listening.
void serveConnectionsOnThreadsOfTheirOwn(httplib::Server& server, std::size_t limit = 1024);

}  // namespace testsupport
