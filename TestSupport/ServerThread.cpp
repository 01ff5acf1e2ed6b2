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

int bindWithFullBacklog(httplib::Server& server, const std::string& host) {
    auto listening = std::make_shared<socket_t>(INVALID_SOCKET);
    server.set_socket_options([listening](socket_t socket) {
        httplib::default_socket_options(socket);
        *listening = socket;
    });
    const int port = server.bind_to_any_port(host);
    // Listening again on a listening socket only changes its backlog.
    if (port > 0 && ::listen(*listening, SOMAXCONN) != 0) return -1;
    return port;
}

}  // namespace testsupport
