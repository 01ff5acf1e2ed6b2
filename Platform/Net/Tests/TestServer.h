// A real HTTP or HTTPS server on 127.0.0.1 and a free port, for the network layer's tests (cpp-httplib).
//
// Routes:
//   GET /status/<n>     status n, body "status <n>", headers "X-First: 1", "X-Dup: a", "X-Dup: b"
//   GET /redirect       302 to /target, body "moved"
//   GET /chain/<n>      302 to /chain/<n-1>; /chain/0 answers 200 "end of chain"
//   GET /target         200 "arrived"
//   GET /set-cookie     sets "flavour=oat" and "size=large" (Path=/)
//   any /echo           200, JSON {"method", "headers": {name: [values]}, "bodyHex"}
//   GET /slow           waits until the gate opens (at most 10 s), then 200 "late"
//   GET /bytes/<n>      200, n bytes "x" with their Content-Length
//   GET /stream/<n>     200, n bytes "x" in chunks, no length declared
//   GET /gzip-zeros/<n> 200, "Content-Encoding: gzip", a body that inflates to n zero bytes
// Thread safety: the methods may be called from any thread.
#pragma once

#include "TestSupport/TestCertificates.h"

#include <memory>
#include <string>
#include <string_view>

namespace platform::net::tests {

class TestServer {
public:
    // Plain HTTP, or HTTPS with the given certificate and key files.
    explicit TestServer(const testsupport::TestCertificates::Files* tls = nullptr);
    // Opens the gate and stops the server.
    ~TestServer();
    TestServer(const TestServer&) = delete;
    TestServer& operator=(const TestServer&) = delete;

    int port() const;
    // "<scheme>://<host>:<port><path>".
    std::string url(std::string_view path, std::string_view host = "127.0.0.1") const;

    // Blocks until `count` requests in all have reached /slow (at most 10 s). Returns whether they did.
    bool waitForSlowRequests(int count);
    // Lets every waiting and future /slow request answer.
    void openGate();

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// A port on 127.0.0.1 on which nothing listens (it was free a moment ago).
int closedPort();

}  // namespace platform::net::tests
