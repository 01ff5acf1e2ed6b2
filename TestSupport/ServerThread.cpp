#include "TestSupport/ServerThread.h"

#include <httplib.h>

#include <sys/socket.h>

#include <chrono>
#include <memory>

namespace testsupport {

std::thread listenInBackground(httplib::Server& server) {
    std::thread thread([&server] { server.listen_after_bind(); });
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!server.is_running() && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return thread;
}

int bindWithFullBacklog(httplib::Server& server, const std::string& host, int preferredPort) {
    auto listening = std::make_shared<socket_t>(INVALID_SOCKET);
    // Address reuse lets a restart bind its port while old connections linger; port sharing is left off,
    // so a port another server listens on counts as taken.
    server.set_socket_options([listening](socket_t socket) {
        int yes = 1;
        ::setsockopt(socket, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof(yes));
        *listening = socket;
    });
    const int port = preferredPort > 0 && server.bind_to_port(host, preferredPort)
                         ? preferredPort
                         : server.bind_to_any_port(host);
    // Listening again on a listening socket only changes its backlog.
    if (port > 0 && ::listen(*listening, SOMAXCONN) != 0) return -1;
    return port;
}

}  // namespace testsupport
