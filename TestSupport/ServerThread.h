// Binds a test HTTP server with a full listen backlog and runs it on a thread of its own.
//
// The server ignores stop() until its thread is listening, so a server stopped before it got any
// request would run on for ever; `listenInBackground` returns only once the server is listening (or
// after 10 s), so that stop() always ends it.
#pragma once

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

}  // namespace testsupport
