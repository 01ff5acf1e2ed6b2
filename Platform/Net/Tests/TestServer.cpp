/*
 * Serves fixed HTTP routes from a background thread, so that client code can be tested over real
 * sockets. The constructor builds the server, registers the routes, binds a loopback port and only
 * then starts the thread; the destructor undoes this by opening the gate, stopping the server and
 * joining. Handlers run on the server's threads and share the gate, the count of slow requests and
 * the cache of gzip bodies with the test's threads under one mutex. A test can therefore hold
 * requests in /slow, wait until they have arrived, and release them when it chooses.
 */
#include "Platform/Net/Tests/TestServer.h"

#include "Platform/Foundation/Hex.h"
#include "Platform/Foundation/JSON.h"
#include "TestSupport/Bombs.h"
#include "TestSupport/ServerThread.h"

#include <httplib.h>
#include <nlohmann/json.hpp>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <stdexcept>
#include <thread>

namespace platform::net::tests {

namespace {

// Sends the request back as JSON. Values are collected in arrays so that repeated headers survive:
// "X-A: 1" and "X-A: 2" become ["1","2"]. The body goes as hex because JSON text cannot carry
// arbitrary bytes; "Hi" becomes "4869".
void echo(const httplib::Request& request, httplib::Response& response) {
    nlohmann::json headers = nlohmann::json::object();
    for (const auto& [name, value] : request.headers) headers[name].push_back(value);
    auto bodyHex = foundation::hexEncoded(request.body, foundation::HexLetters::lower);
    nlohmann::json body{{"method", request.method}, {"headers", headers}, {"bodyHex", bodyHex}};
    response.set_content(body.dump(), "application/json");
}

}  // namespace

// The mutex guards gateOpen, slowRequests and gzipBodies. The server, scheme and port are set in
// the constructor before the thread starts and are not reassigned, so they are read without it.
struct TestServer::Impl {
    std::unique_ptr<httplib::Server> server;
    std::string scheme;
    int port = 0;
    std::thread thread;

    std::mutex mutex;
    std::condition_variable changed;
    bool gateOpen = false;
    // Counts arrivals and is never lowered, not even when a request has been answered.
    int slowRequests = 0;
    std::map<std::uint64_t, std::string> gzipBodies;  // by inflated size

    void addRoutes();
};

void TestServer::Impl::addRoutes() {
    server->Get(R"(/status/(\d+))", [](const httplib::Request& request, httplib::Response& response) {
        const int status = std::stoi(request.matches[1]);
        response.status = status;
        response.set_header("X-First", "1");
        response.set_header("X-Dup", "a");
        // Adds a second header line beside the first, it does not replace it; clients can so be
        // tested on repeated names.
        response.set_header("X-Dup", "b");
        // HTTP allows no body in 204 and 304 responses, so these two get none.
        if (status != 204 && status != 304) response.set_content("status " + std::to_string(status), "text/plain");
    });
    server->Get("/redirect", [](const httplib::Request&, httplib::Response& response) {
        response.status = 302;
        response.set_header("Location", "/target");
        response.set_content("moved", "text/plain");
    });
    server->Get(R"(/chain/(\d+))", [](const httplib::Request& request, httplib::Response& response) {
        const int remaining = std::stoi(request.matches[1]);
        if (remaining == 0) {
            response.set_content("end of chain", "text/plain");
            return;
        }
        response.status = 302;
        // Each answer points one step lower, so /chain/2 leads to /chain/1 and then /chain/0: two
        // redirects and three requests in all.
        response.set_header("Location", "/chain/" + std::to_string(remaining - 1));
    });
    server->Get("/target", [](const httplib::Request&, httplib::Response& response) {
        response.set_content("arrived", "text/plain");
    });
    server->Get("/set-cookie", [](const httplib::Request&, httplib::Response& response) {
        response.set_header("Set-Cookie", "flavour=oat; Path=/");
        response.set_header("Set-Cookie", "size=large; Path=/");
        response.set_content("set", "text/plain");
    });
    server->Get("/echo", echo);
    server->Post("/echo", echo);
    server->Put("/echo", echo);
    server->Patch("/echo", echo);
    server->Delete("/echo", echo);
    server->Options("/echo", echo);
    // Not a compressible type: the server sends these bytes as they are.
    constexpr const char* kOctets = "application/octet-stream";
    server->Get(R"(/bytes/(\d+))", [kOctets](const httplib::Request& request, httplib::Response& response) {
        response.set_content(std::string(std::stoul(request.matches[1]), 'x'), kOctets);
    });
    server->Get(R"(/stream/(\d+))", [kOctets](const httplib::Request& request, httplib::Response& response) {
        const std::size_t total = std::stoul(request.matches[1]);
        // Called again with the number of bytes sent so far until done() is called. For a total of
        // 10000 the pieces are 4096, 4096 and 1808 bytes, and the call at offset 10000 ends the
        // body; a total of 0 ends it at once.
        response.set_chunked_content_provider(kOctets, [total](std::size_t offset, httplib::DataSink& sink) {
            if (offset >= total) {
                sink.done();
                return true;
            }
            const std::string piece(std::min<std::size_t>(total - offset, 4096), 'x');
            return sink.write(piece.data(), piece.size());
        });
    });
    server->Get(R"(/gzip-zeros/(\d+))", [this, kOctets](const httplib::Request& request, httplib::Response& response) {
        const std::uint64_t size = std::stoull(request.matches[1]);
        std::string body;
        {
            std::lock_guard lock(mutex);
            // The body is built under the lock, so simultaneous requests for one size build it
            // once and the later ones wait. Each request takes its own copy, and the response is
            // filled after the lock is released.
            auto& cached = gzipBodies[size];
            if (cached.empty()) cached = testsupport::gzipOfZeros(size);
            body = cached;
        }
        response.set_header("Content-Encoding", "gzip");
        response.set_content(std::move(body), kOctets);
    });
    server->Get("/slow", [this](const httplib::Request&, httplib::Response& response) {
        std::unique_lock lock(mutex);
        ++slowRequests;
        changed.notify_all();
        // Waiting releases the mutex, so other requests and openGate() can proceed. The request
        // was counted and announced before this, which lets waitForSlowRequests() see it while it
        // is held. After 10 s it answers even with the gate closed.
        changed.wait_for(lock, std::chrono::seconds(10), [&] { return gateOpen; });
        response.set_content("late", "text/plain");
    });
}

TestServer::TestServer(const testsupport::TestCertificates::Files* tls) : impl_(std::make_unique<Impl>()) {
    if (tls) {
        impl_->server =
            std::make_unique<httplib::SSLServer>(tls->serverCertificate.c_str(), tls->serverPrivateKey.c_str());
        impl_->scheme = "https";
    } else {
        impl_->server = std::make_unique<httplib::Server>();
        impl_->scheme = "http";
    }
    if (!impl_->server->is_valid()) throw std::runtime_error("TestServer: invalid server setup");
    impl_->server->set_tcp_nodelay(true);
    impl_->server->set_keep_alive_max_count(1);  // every worker thread free again after one request
    impl_->addRoutes();
    // The socket listens once bound, so requests queue up even before the thread accepts them.
    impl_->port = impl_->server->bind_to_any_port("127.0.0.1");
    if (impl_->port <= 0) throw std::runtime_error("TestServer: no free port");
    // Started last: a throw above leaves no thread that would have to be joined, and the handlers
    // find the routes and port complete.
    impl_->thread = testsupport::listenInBackground(*impl_->server);
}

TestServer::~TestServer() {
    // Must come first: a handler still waiting in /slow would otherwise hold up the join for as
    // long as 10 s.
    openGate();
    impl_->server->stop();
    impl_->thread.join();
}

int TestServer::port() const { return impl_->port; }

std::string TestServer::url(std::string_view path, std::string_view host) const {
    return impl_->scheme + "://" + std::string(host) + ":" + std::to_string(impl_->port) + std::string(path);
}

// The count covers the server's whole life, so after two requests a call with 2 returns at once,
// and waiting for one more takes 3.
bool TestServer::waitForSlowRequests(int count) {
    std::unique_lock lock(impl_->mutex);
    return impl_->changed.wait_for(lock, std::chrono::seconds(10), [&] { return impl_->slowRequests >= count; });
}

void TestServer::openGate() {
    std::lock_guard lock(impl_->mutex);
    impl_->gateOpen = true;
    impl_->changed.notify_all();
}

int closedPort() {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    // The port in the address is still 0, which makes the system choose a free one; getsockname
    // then reads back which. The socket is never put into listening state.
    if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr*>(&address), size) != 0 ||
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size) != 0) {
        throw std::runtime_error("closedPort: no socket");
    }
    ::close(fd);
    return ntohs(address.sin_port);
}

}  // namespace platform::net::tests
