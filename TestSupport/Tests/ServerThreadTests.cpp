#include "TestSupport/ServerThread.h"
#include "TestSupport/TestCertificates.h"

#include <httplib.h>

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <openssl/ssl.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <future>
#include <memory>
#include <mutex>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

namespace testsupport {
namespace {

using namespace std::chrono_literals;

// Only stops a hang: nothing here waits this long unless the server holds on to a connection.
constexpr auto kHang = 30s;

// A TLS server on 127.0.0.1 whose connections are served as `options` say; a GET or POST of "/" answers
// "ok" once `onRequest` (when given) returns.
class TLSServer {
public:
    explicit TLSServer(ConnectionThreadOptions options, std::function<void()> onRequest = {}, bool keepAlive = false) {
        char pattern[] = "/tmp/ServerThreadTests.XXXXXX";
        if (!::mkdtemp(pattern)) throw std::runtime_error("no temporary folder");
        folder_ = pattern;
        const auto files = TestCertificates::generate().writeTo(folder_);
        server_ = std::make_unique<httplib::SSLServer>(files.serverCertificate.c_str(), files.serverPrivateKey.c_str());
        serveConnectionsOnThreadsOfTheirOwn(*server_, std::move(options));
        server_->set_keep_alive_max_count(keepAlive ? 100 : 1);
        const auto answer = boundedRequestHandler(
            [onRequest = std::move(onRequest)](const httplib::Request&, httplib::Response& response) {
                if (onRequest) onRequest();
                response.set_content("ok", "text/plain");
            });
        server_->Get("/", answer);
        server_->Post("/", answer);
        port_ = bindWithFullBacklog(*server_, "127.0.0.1");
        if (port_ <= 0) throw std::runtime_error("no port");
        thread_ = listenInBackground(*server_);
    }

    ~TLSServer() {
        server_->stop();
        thread_.join();
        std::filesystem::remove_all(folder_);
    }

    int port() const { return port_; }

    // The status of a GET "/" from a client that sends its request at once; -1 without an answer.
    int get() const {
        auto client = clientOf();
        const auto result = client->Get("/");
        return result ? result->status : -1;
    }

    // The status of a POST of `body` to "/", sent at once; -1 without an answer.
    int post(const std::string& body) const {
        auto client = clientOf();
        const auto result = client->Post("/", body, "text/plain");
        return result ? result->status : -1;
    }

private:
    std::unique_ptr<httplib::SSLClient> clientOf() const {
        auto client = std::make_unique<httplib::SSLClient>("127.0.0.1", port_);
        client->enable_server_certificate_verification(false);
        client->set_connection_timeout(kHang);
        client->set_read_timeout(kHang);
        return client;
    }

    std::filesystem::path folder_;
    std::unique_ptr<httplib::SSLServer> server_;
    int port_ = 0;
    std::thread thread_;
};

// A client that holds its connection as long as the server lets it: it sends nothing, or sends its
// request's header a byte at a time, after a first request or not, or its whole header and then a body
// far longer than it will have time to send, a byte at a time.
class SlowClient {
public:
    enum class Kind { silent, trickling, tricklingAfterARequest, tricklingBody };

    SlowClient(int port, Kind kind) : kind_(kind) {
        socket_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(static_cast<std::uint16_t>(port));
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (::connect(socket_, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0)
            throw std::runtime_error("no connection");
        if (kind_ == Kind::silent) return;
        context_ = SSL_CTX_new(TLS_client_method());
        ssl_ = SSL_new(context_);
        SSL_set_fd(ssl_, socket_);
        if (SSL_connect(ssl_) != 1) throw std::runtime_error("no TLS handshake");
        if (kind_ == Kind::tricklingAfterARequest) {
            writeAll("GET / HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n");
            std::string answer;
            char buffer[512];
            while (!answer.ends_with("\r\n\r\nok")) {
                const int count = SSL_read(ssl_, buffer, sizeof buffer);
                if (count <= 0) throw std::runtime_error("no answer to the first request");
                answer.append(buffer, static_cast<std::size_t>(count));
            }
        }
        // From here on reads only look whether the server closed the connection.
        ::fcntl(socket_, F_SETFL, ::fcntl(socket_, F_GETFL) | O_NONBLOCK);
        if (kind_ == Kind::tricklingBody) {
            writeAll("POST / HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: text/plain\r\nContent-Length: 1000000\r\n\r\n");
        } else {
            writeAll("GET / HTTP/1.1\r\nHost: 127.0.0.1\r\nX-Slow: ");
        }
    }

    ~SlowClient() {
        if (ssl_) SSL_free(ssl_);
        if (context_) SSL_CTX_free(context_);
        ::close(socket_);
    }

    // Sends a byte of the header or body every 20 ms (a silent client sends none) until the server closes
    // the connection; false when it is still open after kHang.
    bool holdUntilClosed() {
        const auto deadline = std::chrono::steady_clock::now() + kHang;
        while (std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(20ms);
            if (closedByServer()) return true;
            if (kind_ != Kind::silent) SSL_write(ssl_, "a", 1);
        }
        return false;
    }

private:
    void writeAll(const std::string& text) {
        if (SSL_write(ssl_, text.data(), static_cast<int>(text.size())) != static_cast<int>(text.size()))
            throw std::runtime_error("cannot send");
    }

    bool closedByServer() {
        char byte = 0;
        if (!ssl_) {
            const auto count = ::recv(socket_, &byte, 1, MSG_DONTWAIT);
            return count == 0 || (count < 0 && errno != EAGAIN && errno != EWOULDBLOCK);
        }
        // Reading takes in what the server sends after its handshake (session tickets) too.
        const int count = SSL_read(ssl_, &byte, 1);
        if (count > 0) return false;
        const int error = SSL_get_error(ssl_, count);
        return error != SSL_ERROR_WANT_READ && error != SSL_ERROR_WANT_WRITE;
    }

    Kind kind_;
    int socket_ = -1;
    SSL_CTX* context_ = nullptr;
    SSL* ssl_ = nullptr;
};

// With one thread to serve, a client that holds its connection without sending a request is cut off at
// the request time bound, and the client behind it is answered; after a request too, on a kept connection.
TEST(ServerThreadTest, AConnectionSlowToSendItsRequestIsClosedAndTheNextClientAnswered) {
    const struct {
        const char* what;
        SlowClient::Kind kind;
    } cases[] = {
        {"no TLS handshake", SlowClient::Kind::silent},
        {"a header sent a byte at a time", SlowClient::Kind::trickling},
        {"the next header on a kept connection sent a byte at a time", SlowClient::Kind::tricklingAfterARequest},
        {"a whole header, then its body a byte at a time", SlowClient::Kind::tricklingBody},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ConnectionThreadOptions options;
        options.limit = 1;
        options.requestTimeout = 300ms;
        TLSServer server(options, {}, c.kind == SlowClient::Kind::tricklingAfterARequest);
        SlowClient slow(server.port(), c.kind);
        auto healthy = std::async(std::launch::async, [&] { return server.get(); });
        EXPECT_TRUE(slow.holdUntilClosed()) << "the server still held the connection after " << kHang.count() << " s";
        EXPECT_EQ(healthy.get(), 200);
    }
}

// The bound ends once the request is in: a handler that takes longer than the bound still answers, with
// or without a body to read first. The handler answers only once the server has closed a silent
// connection made after the handler started: its bound ran out, so the request's would have too.
TEST(ServerThreadTest, AHandlerSlowerThanTheRequestBoundStillAnswers) {
    ConnectionThreadOptions options;
    options.requestTimeout = 1s;
    std::atomic<int> port{0};
    TLSServer server(options, [&] {
        SlowClient silent(port, SlowClient::Kind::silent);
        EXPECT_TRUE(silent.holdUntilClosed());
    });
    port = server.port();
    EXPECT_EQ(server.get(), 200);
    EXPECT_EQ(server.post(std::string(1024, 'b')), 200);
}

// Threads started for a burst of connections end once idle; the next connection is served all the same.
TEST(ServerThreadTest, TheThreadsOfABurstEndOnceIdle) {
    constexpr int kBurst = 8;
    std::atomic<int> live{0};
    std::atomic<int> most{0};
    ConnectionThreadOptions options;
    options.idleTimeout = 50ms;
    options.startThread = [&](std::function<void()> work) {
        most = std::max(most.load(), ++live);
        return std::thread([&live, work = std::move(work)] {
            work();
            --live;
        });
    };
    // Each request waits until the whole burst is in, so that each has a thread of its own.
    std::mutex mutex;
    std::condition_variable allIn;
    int arrived = 0;
    const auto waitForTheBurst = [&] {
        std::unique_lock lock(mutex);
        ++arrived;
        allIn.notify_all();
        allIn.wait_for(lock, kHang, [&] { return arrived >= kBurst; });
    };
    {
        TLSServer server(options, waitForTheBurst);
        std::vector<std::future<int>> burst;
        for (int i = 0; i < kBurst; ++i) burst.push_back(std::async(std::launch::async, [&] { return server.get(); }));
        for (auto& answer : burst) EXPECT_EQ(answer.get(), 200);
        EXPECT_GE(most.load(), kBurst + 1);  // the serving threads and the deadline keeper

        const auto deadline = std::chrono::steady_clock::now() + kHang;
        while (live.load() > 1 && std::chrono::steady_clock::now() < deadline) std::this_thread::sleep_for(10ms);
        EXPECT_EQ(live.load(), 1) << "only the deadline keeper stays";
        EXPECT_EQ(server.get(), 200);
    }
    EXPECT_EQ(live.load(), 0);
}

// When threads cannot be started, connections wait for a thread that serves already, or are served on the
// listening thread when none does: every client is answered and the server stops.
TEST(ServerThreadTest, ConnectionsAreServedWhenThreadsCannotBeStarted) {
    const struct {
        const char* what;
        int starts;  // the threads that start before every start fails
    } cases[] = {
        {"no thread", 0},
        {"only the deadline keeper", 1},
        {"the deadline keeper and one serving thread", 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::atomic<int> started{0};
        ConnectionThreadOptions options;
        options.startThread = [&](std::function<void()> work) {
            if (started.load() >= c.starts) throw std::system_error(EAGAIN, std::generic_category(), "no thread");
            ++started;
            return std::thread(std::move(work));
        };
        TLSServer server(options);
        std::vector<std::future<int>> clients;
        for (int i = 0; i < 8; ++i) clients.push_back(std::async(std::launch::async, [&] { return server.get(); }));
        for (auto& answer : clients) EXPECT_EQ(answer.get(), 200);
    }
}

}  // namespace
}  // namespace testsupport
