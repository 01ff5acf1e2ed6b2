/*
 * Runs web views against a local HTTPS server and checks that allowing its certificate covers the
 * named host, but not the other address the server answers at. The server and the main loop serve
 * all cases, while each case has its own view and observer. A case loads the server's page, turns
 * the loop until the load has ended, and then looks at the recorded failures.
 */
#include "Platform/Web/Tests/WebViewTestSupport.h"
#include "TestSupport/ServerThread.h"
#include "TestSupport/TestCertificates.h"

#include <httplib.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

namespace platform::web {
namespace {

using foundation::URL;
using testing::kSafetyLimit;
using testing::RecordingLoadObserver;

// An HTTPS server on 127.0.0.1 with a certificate for "localhost" and 127.0.0.1 from an authority that
// nobody trusts.
class LocalHTTPSServer {
public:
    LocalHTTPSServer() : certificates_(testsupport::TestCertificates::generate()) {
        // mkdtemp writes the chosen name over the X's, so the template has to be a writable array.
        char folder[] = "/tmp/webview-tls-XXXXXX";
        folder_ = mkdtemp(folder);
        auto files = certificates_.writeTo(folder_);
        server_ = std::make_unique<httplib::SSLServer>(files.serverCertificate.c_str(), files.serverPrivateKey.c_str());
        server_->Get("/", [](const httplib::Request&, httplib::Response& response) {
            response.set_content("<p>secure</p>", "text/html");
        });
        // Binding comes before the thread starts, so the port is known by the time url() is
        // called.
        port_ = server_->bind_to_any_port("127.0.0.1");
        thread_ = testsupport::listenInBackground(*server_);
    }
    ~LocalHTTPSServer() {
        // The stop makes the listening thread return; joining first would wait forever.
        server_->stop();
        thread_.join();
        std::filesystem::remove_all(folder_);
    }

    const std::string& certificatePEM() const { return certificates_.serverCertificatePEM; }
    std::string url(const std::string& host) const { return "https://" + host + ":" + std::to_string(port_) + "/"; }

private:
    testsupport::TestCertificates certificates_;
    std::filesystem::path folder_;
    std::unique_ptr<httplib::SSLServer> server_;
    int port_ = 0;
    std::thread thread_;
};

TEST(WebViewTLSTests, ACertificateIsTrustedForItsHostOnly) {
    struct Case {
        std::string trustedHost;  // "" trusts nothing
        std::string host;
        bool loads;
    };
    const std::vector<Case> cases{
        {"localhost", "localhost", true},
        {"", "localhost", false},
        {"localhost", "127.0.0.1", false},
    };
    LocalHTTPSServer server;
    MainLoop loop;
    for (const auto& testCase : cases) {
        // Each view has its own web context, so a certificate allowed in one case is not allowed
        // in the next.
        WebView view;
        if (!testCase.trustedHost.empty())
            view.allowTLSCertificateForHost(server.certificatePEM(), testCase.trustedHost);
        auto observer = std::make_shared<RecordingLoadObserver>();
        view.addLoadObserver(observer);
        view.load(*URL::fromString(server.url(testCase.host)));
        // A failed load also ends with "finish".
        ASSERT_TRUE(loop.runUntil([&] { return observer->finished(); }, kSafetyLimit)) << testCase.host;
        // The third case reaches the same server with the same certificate, so only the host name
        // of the allowance can make it fail.
        EXPECT_EQ(observer->failures.empty(), testCase.loads)
            << testCase.host << " " << ::testing::PrintToString(observer->events);
    }
}

}  // namespace
}  // namespace platform::web
