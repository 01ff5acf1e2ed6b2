/*
 * Makes HTTPS requests to a local server whose certificate comes from an authority generated for
 * the test, and checks which session configurations accept it. The fixture writes the certificates
 * to a temporary folder and starts the server from those files. A test then builds a configuration
 * with some extra trust anchor, fetches a URL through the blocking get() helpers, and reduces the
 * outcome to an optional error kind, where an empty value means success. Anchors that cannot be
 * read are checked without a request, since making the session must already throw.
 */
#include "Platform/Net/NetError.h"
#include "Platform/Net/Tests/TestServer.h"
#include "Platform/Net/TrustAnchors.h"
#include "Platform/Net/TrustStore.h"
#include "Platform/Net/URLSession.h"
#include "TestSupport/TestCertificates.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <future>

namespace platform::net {
namespace {

namespace fs = std::filesystem;
using foundation::Result;
using foundation::URL;
using foundation::URLRequest;
using tests::TestServer;
using testsupport::TestCertificates;
using namespace std::chrono_literals;

// Turns the asynchronous task into a blocking call. When no completion comes in time, the test is
// marked as failed and the caller still gets a failure result to examine.
Result<Response> get(URLSession& session, const std::string& url) {
    std::promise<Result<Response>> promise;
    session.dataTask(URLRequest(URL::fromString(url).value()),
                      [&](Result<Response> result) { promise.set_value(std::move(result)); });
    auto future = promise.get_future();
    if (future.wait_for(10s) != std::future_status::ready) {
        ADD_FAILURE() << "no completion within 10 s";
        return Result<Response>::failure(foundation::makeError(NetError(NetError::Kind::other)));
    }
    return future.get();
}

Result<Response> get(const URLSessionConfiguration& configuration, const std::string& url) {
    // The temporary session lives until the end of this full expression, so it outlasts the
    // blocking call inside it.
    return get(*URLSession::make(configuration), url);
}

// Success gives an empty value. An error of another type than NetError counts as other, so it
// cannot pass for a TLS failure.
std::optional<NetError::Kind> failureKind(const Result<Response>& result) {
    if (result.isSuccess()) return std::nullopt;
    auto error = std::dynamic_pointer_cast<const NetError>(result.error());
    return error ? error->kind() : NetError::Kind::other;
}

// Catches NetError only; another exception leaves the helper and fails the test. An operation that
// does not throw gives an empty value, which differs from every expected kind.
template <class Operation>
std::optional<NetError::Kind> thrownKind(Operation operation) {
    try {
        operation();
    } catch (const NetError& error) {
        return error.kind();
    }
    return std::nullopt;
}

// The members depend on their order: the folder must exist before the files are written, and the
// files before the server loads them. The destructor may delete the folder while the server member
// still lives, because the certificate and key were read when the server was constructed.
class TLSTest : public ::testing::Test {
protected:
    static fs::path makeFolder() {
        // mkdtemp overwrites the six X characters in place, so the pattern has to be a writable
        // string; it then holds the real folder name.
        std::string pattern = (fs::path(::testing::TempDir()) / "TLSTest.XXXXXX").string();
        if (!::mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp");
        return pattern;
    }
    ~TLSTest() override { fs::remove_all(folder); }

    static URLSessionConfiguration trusting(const std::string& pem) {
        URLSessionConfiguration configuration;
        configuration.extraTrustAnchorPEM = pem;
        return configuration;
    }

    fs::path folder = makeFolder();
    TestCertificates certificates = TestCertificates::generate();
    TestCertificates::Files files = certificates.writeTo(folder);
    TestServer server{&files};
};

// The extra anchor is appended to the system's whole CA bundle, so this also shows that the bundle is
// read to its end (all system authorities loaded) rather than replaced.
TEST_F(TLSTest, ExtraTrustAnchorAsTextOrFileIsTrusted) {
    for (const char* host : {"localhost", "127.0.0.1"}) {
        auto result = get(trusting(certificates.authorityCertificatePEM), server.url("/status/200", host));
        ASSERT_TRUE(result.isSuccess()) << host << ": " << result.error()->description();
        EXPECT_EQ(result.value().response.statusCode(), 200);
    }
    URLSessionConfiguration fromFile;
    fromFile.extraTrustAnchorFile = files.authorityCertificate;
    EXPECT_TRUE(get(fromFile, server.url("/status/200", "localhost")).isSuccess());
}

TEST_F(TLSTest, UntrustedServerFailsWithTheTLSKind) {
    // The empty configuration has no extra anchor. The second check adds one from an unrelated
    // authority, which shows that having an extra anchor is not enough: it must be the one that
    // signed the server's certificate.
    EXPECT_EQ(failureKind(get({}, server.url("/status/200", "localhost"))), NetError::Kind::tls);
    const auto stranger = TestCertificates::generate();
    EXPECT_EQ(failureKind(get(trusting(stranger.authorityCertificatePEM), server.url("/status/200", "localhost"))),
              NetError::Kind::tls);
}

// A session parses its authorities once; each of its connections (one per host name here) still
// verifies the server against them.
TEST_F(TLSTest, EveryConnectionOfASessionVerifiesAgainstItsAuthorities) {
    const auto stranger = TestCertificates::generate();
    for (const auto& [pem, trusted] : {std::pair{certificates.authorityCertificatePEM, true},
                                       std::pair{stranger.authorityCertificatePEM, false}}) {
        auto session = URLSession::make(trusting(pem));
        // The test server closes a connection after one request, so the repeated localhost also
        // needs a new connection and a new verification.
        for (const char* host : {"localhost", "127.0.0.1", "localhost"}) {
            const auto result = get(*session, server.url("/status/200", host));
            // An empty kind stands for success, so the trusted session must succeed on all three
            // requests and the other must fail on all three.
            EXPECT_EQ(failureKind(result), trusted ? std::nullopt : std::optional(NetError::Kind::tls)) << host;
        }
    }
}

// Sessions made again with one bundle (an application rebuilt after a user change) use the authorities
// parsed for it before; a session of another bundle gets its own, and neither trusts the other's anchor.
TEST_F(TLSTest, SessionsOfOneBundleShareItsParsedAuthoritiesAndOtherBundlesKeepTheirOwn) {
    const auto stranger = TestCertificates::generate();
    const auto ours = trustBundle(trusting(certificates.authorityCertificatePEM)).value();
    const auto theirs = trustBundle(trusting(stranger.authorityCertificatePEM)).value();
    const auto parsed = TrustStore::forBundle(ours);
    // Asking twice for one bundle must give the same store, not a second parse of equal content;
    // the next line checks that a different bundle does not get it.
    EXPECT_EQ(TrustStore::forBundle(ours), parsed);
    EXPECT_NE(TrustStore::forBundle(theirs), parsed);

    const std::string url = server.url("/status/200", "localhost");
    auto first = URLSession::make(trusting(certificates.authorityCertificatePEM));
    auto other = URLSession::make(trusting(stranger.authorityCertificatePEM));
    EXPECT_TRUE(get(*first, url).isSuccess());
    // The first session is gone before the same configuration is used again, while the session
    // with the other anchor stays alive. The last check shows that the successful requests did not
    // make that session trust this server.
    first.reset();
    auto again = URLSession::make(trusting(certificates.authorityCertificatePEM));
    EXPECT_TRUE(get(*again, url).isSuccess());
    EXPECT_EQ(failureKind(get(*other, url)), NetError::Kind::tls);
}

TEST_F(TLSTest, CertificateForAnotherHostFailsWithTheTLSKind) {
    const auto elsewhere = TestCertificates::generate({"elsewhere.test"}, {});
    const auto otherFiles = elsewhere.writeTo(folder / "elsewhere");
    TestServer otherServer(&otherFiles);
    // The authority is trusted here, so the failure must come from the name: the certificate
    // covers elsewhere.test, while the URL uses the default host 127.0.0.1.
    EXPECT_EQ(failureKind(get(trusting(elsewhere.authorityCertificatePEM), otherServer.url("/status/200"))),
              NetError::Kind::tls);
}

TEST_F(TLSTest, UnreadableTrustAnchorIsRefusedWhenTheSessionIsMade) {
    const std::string pem = certificates.authorityCertificatePEM;
    URLSessionConfiguration missingFile;
    missingFile.extraTrustAnchorFile = folder / "missing.pem";
    // Covers text that is no certificate, a certificate cut in half, and a file that does not
    // exist. The kind must be invalidTrustAnchor, not tls, because no connection has been tried
    // yet.
    for (const auto& configuration :
         {trusting("not a certificate"), trusting(pem.substr(0, pem.size() / 2)), trusting(""), missingFile}) {
        EXPECT_EQ(thrownKind([&] { URLSession::make(configuration); }), NetError::Kind::invalidTrustAnchor);
    }
}

}  // namespace
}  // namespace platform::net
