#include "TestSupport/ServerThread.h"

#include <httplib.h>

#include <chrono>

namespace testsupport {

std::thread listenInBackground(httplib::Server& server) {
    std::thread thread([&server] { server.listen_after_bind(); });
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!server.is_running() && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return thread;
}

}  // namespace testsupport
