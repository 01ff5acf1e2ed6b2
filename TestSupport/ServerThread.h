// Runs a bound test HTTP server on a thread of its own.
//
// The server ignores stop() until its thread is listening, so a server stopped before it got any
// request would run on for ever; `listenInBackground` returns only once the server is listening (or
// after 10 s), so that stop() always ends it.
#pragma once

#include <thread>

namespace httplib {
class Server;
}

namespace testsupport {

// Starts `server`, already bound to its port, on a new thread and waits until it listens. The caller
// stops the server and joins the thread.
std::thread listenInBackground(httplib::Server& server);

}  // namespace testsupport
