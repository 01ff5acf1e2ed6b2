// The local static-resource server over HTTPS: its certificate and token, the request targets it serves,
// its provider (answers, errors, the bounded wait) and restarts with the port announcement.
#include "Corvessa/Local/StaticResourceServer.h"
#include "Corvessa/Local/StaticResourceServerError.h"
#include "Corvessa/Local/StaticResourceTarget.h"
#include "Corvessa/Tests/CorvessaTestSupport.h"
#include "Platform/Foundation/Date.h"
#include "TestSupport/TestCertificates.h"

#include <httplib.h>
#include <openssl/pem.h>
#include <openssl/x509.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <latch>
#include <map>
#include <mutex>
#include <thread>

namespace corvessa {
namespace {

using platform::foundation::makeError;
using platform::foundation::Result;
using platform::foundation::URL;
using testing::url;
using namespace std::chrono_literals;

// Thirteen digits, the length that passes the target rules; the same path with 12 or 14 digits is
// expected to get 404 below.
const std::string kStamp = "1700000000000";
const std::string kLogoTarget = "/resource/" + kStamp + "/logo.png";
// The length is given because the bytes contain a NUL: built from the literal alone, the string
// would end after the eighth byte and the body comparison would miss the last two.
const std::string kLogoBytes("\x89PNG\r\n\x1a\n\x00\x01", 10);

// Every answer carries the type image/png, whatever its URL, which is what the Content-Type check
// compares with.
BinaryData binary(const std::string& bytes) {
    return BinaryData(bytes, "image/png", platform::foundation::Date::fromSecondsSinceReferenceDate(1e9), false);
}

// Answers from a table of URL texts; records what it was asked. An unknown URL gets an error, or is
// held (never answered) or dropped (completion let go) when told so.
class TableProvider : public StaticResourceProvider {
public:
    // How a URL missing from the table is treated. With answerLater the call returns at once and a
    // thread of its own gives a successful answer 50 ms later.
    enum class Unknown { error, hold, drop, answerLater };

    explicit TableProvider(std::map<std::string, std::string> resources, Unknown unknown = Unknown::error)
        : resources_(std::move(resources)), unknown_(unknown) {}
    // Joins the answerLater threads, since destroying a std::thread that is still joinable ends
    // the process. The mutex is not taken, so no request may still be arriving by now.
    ~TableProvider() override {
        for (auto& thread : threads_) thread.join();
    }

    // Table hits and the error case are answered before this returns and with the mutex held, so a
    // completion must not call back into the provider.
    void staticResourceAt(const URL& url, Completion completion) override {
        std::lock_guard lock(mutex_);
        // Recorded before any answer is chosen, so held and dropped requests count too. The stop
        // test polls this list to learn that its request has reached the provider.
        asked_.push_back(url.absoluteString());
        auto found = resources_.find(url.absoluteString());
        if (found != resources_.end()) {
            completion(Result<BinaryData>::success(binary(found->second)));
            return;
        }
        switch (unknown_) {
            case Unknown::error:
                completion(Result<BinaryData>::failure(
                    makeError(platform::foundation::GenericError("Binary data download failed!"))));
                return;
            // Keeping the completion alive matters: the server then sees neither an answer nor a
            // release, and only its time bound or a stop can end the wait.
            case Unknown::hold: held_.push_back(std::move(completion)); return;
            // The completion was passed by value and is not kept, so it is destroyed uncalled; the
            // failure test expects the server to notice that instead of waiting out its bound.
            case Unknown::drop: return;
            case Unknown::answerLater:
                // The thread owns the completion, because the parameter is gone once this call
                // returns. The 50 ms pause fits inside the 300 ms bound used by the failure test.
                threads_.emplace_back([completion = std::move(completion)] {
                    std::this_thread::sleep_for(50ms);
                    completion(Result<BinaryData>::success(binary("later")));
                });
                return;
        }
    }

    // Returns a copy made under the lock, as requests may append from other threads while a test
    // compares the list.
    std::vector<std::string> asked() const {
        std::lock_guard lock(mutex_);
        return asked_;
    }

private:
    // Guards the lists below, which change with each request; mutable so that the const asked()
    // can lock it.
    mutable std::mutex mutex_;
    std::map<std::string, std::string> resources_;
    Unknown unknown_;
    std::vector<std::string> asked_;
    // Completions put here are never called; they are released together with the provider.
    std::vector<Completion> held_;
    std::vector<std::thread> threads_;
};

// A store that trusts exactly the certificate `pem` (the client takes ownership).
X509_STORE* storeTrusting(const std::string& pem) {
    X509_STORE* store = X509_STORE_new();
    // The BIO reads straight from the string's memory without copying it, so `pem` has to stay
    // alive until the certificate is parsed.
    BIO* bio = BIO_new_mem_buf(pem.data(), static_cast<int>(pem.size()));
    X509* certificate = PEM_read_bio_X509(bio, nullptr, nullptr, nullptr);
    // The store takes a reference of its own, so freeing the certificate next gives up only the
    // local one.
    X509_STORE_add_cert(store, certificate);
    X509_free(certificate);
    BIO_free(bio);
    return store;
}

// A listening loopback socket without address or port reuse: nobody else can bind its port.
struct PortHolder {
    // A wanted port of 0 lets the kernel pick a free one. Failure does not throw; it leaves
    // `bound` false for the caller to check.
    explicit PortHolder(int wanted, bool sharePort = false) {
        descriptor = ::socket(AF_INET, SOCK_STREAM, 0);
        int yes = 1;
        // Has to come before bind to have an effect. Linux lets sockets share a port this way only
        // if each of them set the option, so a bind with it still fails against a listener that
        // did not.
        if (sharePort) ::setsockopt(descriptor, SOL_SOCKET, SO_REUSEPORT, &yes, sizeof(yes));
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(static_cast<std::uint16_t>(wanted));
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t size = sizeof(address);
        // Listening is tried only after a successful bind, so `bound` means that both worked.
        bound = ::bind(descriptor, reinterpret_cast<sockaddr*>(&address), size) == 0 && ::listen(descriptor, 1) == 0;
        ::getsockname(descriptor, reinterpret_cast<sockaddr*>(&address), &size);
        // Read back from the socket rather than copied from `wanted`, which may have been 0.
        port = ntohs(address.sin_port);
    }
    // Closing frees the port, so the holder's scope decides how long the port stays taken.
    ~PortHolder() { ::close(descriptor); }
    // A copy would close the same descriptor a second time.
    PortHolder(const PortHolder&) = delete;
    PortHolder& operator=(const PortHolder&) = delete;

    int descriptor = -1;
    bool bound = false;
    int port = 0;
};

// The defaults stand for a request that got no response. `connected` becomes true only with a
// response in hand, so false covers a failed handshake or a broken exchange as well as a refused
// connection.
struct Answer {
    bool connected = false;
    int status = 0;
    std::string body;
    std::string contentType;
};

// GET `target` exactly as written from https://localhost:<port>, verifying the server against
// `trustedPEM` only.
Answer get(int port, const std::string& target, const std::optional<std::string>& userAgent,
           const std::string& trustedPEM) {
    // The name matters as well as the address: verification compares the server's certificate with
    // "localhost".
    httplib::SSLClient client("localhost", port);
    client.set_ca_cert_store(storeTrusting(trustedPEM));
    client.enable_server_certificate_verification(true);
    // Otherwise the library could rewrite characters such as the backslash before sending, and the
    // server would be tested with other targets than those listed.
    client.set_url_encode(false);
    client.set_connection_timeout(5s);
    httplib::Headers headers;
    // Nothing leaves out only the test's own header; whatever agent the library sends instead does
    // not carry the token.
    if (userAgent) headers.emplace("User-Agent", *userAgent);
    auto result = client.Get(target.c_str(), headers);
    if (!result) return {};
    return {true, result->status, result->body, result->get_header_value("Content-Type")};
}

// The token brings its own leading and trailing blank, so it is joined without separators:
// "...605.1.15 VSDKPermission=<uuid> Mobile".
std::string browserAgent(const StaticResourceServer& server) {
    return "Mozilla/5.0 (X11; Linux x86_64) AppleWebKit/605.1.15" + server.permissionUserAgentValue() + "Mobile";
}

// Starts a server with a provider already in place, on a port the system chooses. The member order
// counts: the provider is built before the server that receives it, and on the way out the server
// is destroyed before the fixture lets go of the provider.
struct ServerFixture {
    explicit ServerFixture(
        std::map<std::string, std::string> resources = {{"https://platform.example.test" + kLogoTarget, kLogoBytes}},
        TableProvider::Unknown unknown = TableProvider::Unknown::error,
        StaticResourceServer::Options options = StaticResourceServer::Options(),
        const std::string& base = "https://platform.example.test")
        : provider(std::make_shared<TableProvider>(std::move(resources), unknown)),
          server(url(base), 0, std::move(options)) {
        // Set before the start, because an authorized request to a server without a provider gets
        // 500.
        server.setStaticResourceProvider(provider);
        port = server.start();
    }

    // Sends an authorized request that trusts the server's own certificate. It uses the fixture's
    // `port`, not server.port(), so a test that restarts the server must store the new port first.
    Answer get(const std::string& target) {
        return corvessa::get(port, target, browserAgent(server), server.certificatePEM());
    }

    std::shared_ptr<TableProvider> provider;
    StaticResourceServer server;
    int port = 0;
};

TEST(StaticResourceServerTests, ServesTheProvidersBytesOverTLSWithTheRunTimeCertificate) {
    ServerFixture fixture;
    EXPECT_TRUE(fixture.server.isRunning());
    EXPECT_EQ(fixture.server.port(), fixture.port);
    EXPECT_GT(fixture.port, 0);
    EXPECT_NE(fixture.server.certificatePEM().find("-----BEGIN CERTIFICATE-----"), std::string::npos);

    auto answer = fixture.get(kLogoTarget);
    EXPECT_EQ(answer.status, 200);
    EXPECT_EQ(answer.body, kLogoBytes);
    EXPECT_EQ(answer.contentType, "image/png");
    EXPECT_EQ(fixture.provider->asked(), std::vector<std::string>{"https://platform.example.test" + kLogoTarget});

    // Each server has a certificate of its own: a client that trusts another one does not connect.
    StaticResourceServer other(url("https://platform.example.test"), 0);
    // `other` is never started, so the certificate has to exist from construction on.
    EXPECT_NE(other.certificatePEM(), fixture.server.certificatePEM());
    // The agent is right and only the trusted certificate is wrong, so the refusal comes from the
    // client's verification during the handshake.
    EXPECT_FALSE(get(fixture.port, kLogoTarget, browserAgent(fixture.server), other.certificatePEM()).connected);
}

TEST(StaticResourceServerTests, OnlyAUserAgentCarryingThisServersWholeTokenIsServed) {
    ServerFixture fixture;
    const auto& token = fixture.server.permissionUserAgentValue();
    // 16 characters of " VSDKPermission=", 36 of the UUID and 1 trailing blank make 53.
    ASSERT_EQ(token.size(), 53u);
    EXPECT_TRUE(token.starts_with(" VSDKPermission="));
    EXPECT_TRUE(token.ends_with(" "));
    // Parsing the 36 characters and printing them again must give the same text, which shows a
    // UUID in the form uuidString() writes.
    EXPECT_EQ(token.substr(16, 36), platform::foundation::UUID::fromString(token.substr(16, 36))->uuidString());
    StaticResourceServer other(url("https://platform.example.test"), 0);

    struct Case {
        std::string name;
        std::optional<std::string> userAgent;
        int status;
    };
    // Of the 53 characters, substr(0, 52) loses only the trailing blank, so "Mobile" touches the
    // UUID, while substr(0, 51) loses the last UUID digit too. At the very end of a header value
    // HTTP does not count trailing blanks, so the whole token may arrive there without its blank
    // and is still expected to pass.
    const std::vector<Case> cases{
        {"no user agent", std::nullopt, 403},
        {"no token", "Mozilla/5.0", 403},
        {"token without its trailing blank, inside", "Mozilla/5.0" + token.substr(0, 52) + "Mobile", 403},
        {"token cut short at the end", "Mozilla/5.0" + token.substr(0, 51), 403},
        {"token at the very end", "Mozilla/5.0" + token, 200},
        {"another server's token", "Mozilla/5.0" + other.permissionUserAgentValue(), 403},
        {"the token", "Mozilla/5.0" + token + "Mobile", 200},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(get(fixture.port, kLogoTarget, c.userAgent, fixture.server.certificatePEM()).status, c.status)
            << c.name;
    }
    // Two of the seven cases expect 200, and only those may reach the provider.
    EXPECT_EQ(fixture.provider->asked().size(), 2u) << "a refused request reads nothing";
}

TEST(StaticResourceServerTests, OnlyStaticResourceTargetsOfTheBaseOriginAreServed) {
    const std::string prefix = "/resource/" + kStamp;
    struct Case {
        std::string target;
        int status;
    };
    // Dots within a name, as in "c..d", are fine, but a segment that is "." or ".." is refused,
    // also when its dots are percent-encoded in either case. An encoded slash or backslash is
    // refused even where the plain path would pass, whereas encoded UTF-8 such as "caf%C3%A9" is
    // served.
    const std::vector<Case> cases{
        {prefix + "/app.css", 200},
        {prefix + "/lib/app.js?v=2", 200},
        {prefix + "/a.b/c..d", 200},
        {"/resource/170000000000/app.css", 404},    // 12 digits
        {"/resource/17000000000000/app.css", 404},  // 14 digits
        {"/resource/17000000000x0/app.css", 404},
        {prefix + "/", 404},
        {prefix, 404},
        {"/resources/" + kStamp + "/app.css", 404},
        {"/other" + prefix + "/app.css", 404},
        {prefix + "/../../services/data/v58.0/sobjects", 404},
        {prefix + "/./app.css", 404},
        {prefix + "/lib/%2e%2E/app.css", 404},
        {prefix + "/lib/.%2e/app.css", 404},
        {prefix + "/lib%2Fapp.css", 404},
        {prefix + "/lib%2fapp.css", 404},
        {prefix + "/lib%5Capp.css", 404},
        {prefix + "/lib\\app.css", 404},
        {prefix + "/user@evil.example/app.css", 404},
        {prefix + "/app.css?next=@evil.example", 404},
        {prefix + "/app.css%zz", 404},
        {prefix + "/lib%252Fapp.css", 404},  // "/" encoded twice
        {prefix + "/%252e%252e/app.css", 404},
        {prefix + "/app.css%00.png", 404},
        {prefix + "/app.css;jsessionid=1", 404},
        {prefix + "/app.css%3Bx", 404},
        {prefix + "/%c0%ae%c0%ae/app.css", 404},  // overlong "."
        {prefix + "/%c0%af/app.css", 404},        // overlong "/"
        {prefix + "/caf%C3%A9.css", 200},
    };
    std::map<std::string, std::string> resources;
    for (const auto& c : cases) {
        // Only the accepted targets go into the table, each with a body naming its own target, so
        // an answer meant for another path would show.
        if (c.status == 200) resources.emplace("https://platform.example.test" + c.target, "bytes of " + c.target);
    }
    ServerFixture fixture(resources);
    for (const auto& c : cases) {
        auto answer = fixture.get(c.target);
        EXPECT_EQ(answer.status, c.status) << c.target;
        if (c.status == 200) {
            EXPECT_EQ(answer.body, "bytes of " + c.target);
        }
    }
    // The status alone cannot prove a refusal, since a refused target that did reach the provider
    // would get 404 for its unknown URL. The count settles it: four cases expect 200, so four URLs
    // may have been asked.
    EXPECT_EQ(fixture.provider->asked().size(), 4u) << "refused targets read nothing";
    // Tested on the function directly, without a request: a target with a fragment is refused
    // although the same path without it is served.
    EXPECT_FALSE(isServedStaticResourceTarget(prefix + "/app.css#top"));
}

// The backlog of this process's listening socket on `port`, as the kernel holds it; nothing when there is
// no such socket.
std::optional<unsigned> listenBacklog(int port) {
    // Linux only. The entries are named by descriptor number; those that are files, pipes or the
    // directory being read fail the socket query below and are passed over.
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
        const int fd = std::stoi(entry.path().filename().string());
        int listening = 0;
        socklen_t size = sizeof(listening);
        sockaddr_in address{};
        socklen_t addressSize = sizeof(address);
        // An IPv6 address does not fit into `address`, but its family can still be read, so such a
        // socket is skipped before its port would be compared.
        if (::getsockopt(fd, SOL_SOCKET, SO_ACCEPTCONN, &listening, &size) != 0 || !listening ||
            ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &addressSize) != 0 ||
            address.sin_family != AF_INET || ntohs(address.sin_port) != port) {
            continue;
        }
        tcp_info info{};
        socklen_t infoSize = sizeof(info);
        // For a listening socket Linux reports the backlog limit in tcpi_sacked, a field that
        // counts segments on a connected one.
        if (::getsockopt(fd, IPPROTO_TCP, TCP_INFO, &info, &infoSize) == 0) return info.tcpi_sacked;
    }
    return std::nullopt;
}

// A page asks for many resources at once: the server listens with the system's usual backlog, and a
// burst of concurrent connections is each answered, none left unanswered after an overflowing listen
// queue dropped its handshake.
TEST(StaticResourceServerTests, ABurstOfConcurrentRequestsIsEachAnswered) {
    constexpr int kRequests = 300;
    ServerFixture fixture;
    // Stays 0 if the limit cannot be read, and the comparison below then fails rather than passing
    // unnoticed.
    unsigned systemLimit = 0;
    std::ifstream("/proc/sys/net/core/somaxconn") >> systemLimit;
    // The kernel cuts the backlog given to listen() down to this limit, so the smaller value is
    // expected: with a limit of 128 it is 128, however large SOMAXCONN is.
    EXPECT_EQ(listenBacklog(fixture.port), std::min<unsigned>(SOMAXCONN, systemLimit));

    const auto agent = browserAgent(fixture.server);
    const auto trusted = fixture.server.certificatePEM();
    // Counts one arrival per thread. The number must match the threads started, or those already
    // waiting would never be let go.
    std::latch start(kRequests);
    std::atomic<int> served{0};
    std::vector<std::thread> clients;
    for (int i = 0; i < kRequests; ++i) {
        clients.emplace_back([&] {
            httplib::SSLClient client("localhost", fixture.port);
            client.set_ca_cert_store(storeTrusting(trusted));
            client.enable_server_certificate_verification(true);
            // The handshake and the answer wait for one of the server's few threads: generous bounds.
            client.set_connection_timeout(60s);
            client.set_read_timeout(60s);
            client.set_write_timeout(60s);
            // Waiting here, after the client and its store are set up, makes the requests leave
            // together instead of trickling out as the threads start.
            start.arrive_and_wait();
            auto result = client.Get(kLogoTarget.c_str(), {{"User-Agent", agent}});
            // On a loaded machine the server may close a connection whose client was slow in the handshake
            // or slow to send its request; such a request is sent once more, as a browser does.
            if (!result && result.error() != httplib::Error::Connection) {
                result = client.Get(kLogoTarget.c_str(), {{"User-Agent", agent}});
            }
            if (result && result->status == 200) ++served;
        });
    }
    // Joined before the count is read, and before the locals that the threads use by reference go
    // away.
    for (auto& client : clients) client.join();
    EXPECT_EQ(served, kRequests);
}

TEST(StaticResourceServerTests, TheTargetIsAppendedToTheBaseURLTextAsItIs) {
    // The base ends in a slash and the target starts with one; both are kept, giving
    // ":8443//resource/...".
    const std::string asked = "https://platform.example.test:8443/" + kLogoTarget;
    ServerFixture fixture({{asked, kLogoBytes}}, TableProvider::Unknown::error, StaticResourceServer::Options(),
                          "https://platform.example.test:8443/");
    EXPECT_EQ(fixture.get(kLogoTarget).status, 200);
    EXPECT_EQ(fixture.provider->asked(), std::vector<std::string>{asked});  // "//" between them
    EXPECT_TRUE(hasSameOrigin(url(asked), fixture.server.baseURL()));
    // Without a port the URL means 443, which is another origin than 8443; the paths play no part
    // in either comparison.
    EXPECT_FALSE(hasSameOrigin(url("https://platform.example.test/x"), fixture.server.baseURL()));
}

TEST(StaticResourceServerTests, ProviderFailuresAnswer404AndAreLoggedAndTheWaitIsBounded) {
    // Builds the complete expected log line, so level, subsystem and category are compared along
    // with the text.
    const auto unavailable = [](const std::string& description) {
        return Logger::formatLine("Static resource unavailable with error: " + description, LogLevel::error,
                                  Logger::Subsystem::binary, Logger::Category::unspecified);
    };
    struct Case {
        std::string name;
        TableProvider::Unknown unknown;
        int status;
        std::string line;
    };
    const std::vector<Case> cases{
        {"error", TableProvider::Unknown::error, 404, unavailable("Binary data download failed!")},
        {"held past the bound", TableProvider::Unknown::hold, 404,
         unavailable("The static resource provider did not answer in time.")},
        {"dropped", TableProvider::Unknown::drop, 404, unavailable("The provider dropped the request.")},
        {"answered later on another thread", TableProvider::Unknown::answerLater, 200, ""},
    };
    for (const auto& c : cases) {
        // Declared before the fixture, so that it already records when the server starts and
        // outlives it.
        testing::LogRecorder log;
        StaticResourceServer::Options options;
        // Long enough for the answer after 50 ms, short enough for the held case to run into it.
        options.providerTimeout = 300ms;
        ServerFixture fixture({}, c.unknown, options);
        const auto started = std::chrono::steady_clock::now();
        EXPECT_EQ(fixture.get("/resource/" + kStamp + "/missing.png").status, c.status) << c.name;
        // A loose limit for slow machines, yet far below the default of 60 s, so passing shows
        // that the shorter option is in force.
        EXPECT_LT(std::chrono::steady_clock::now() - started, 10s) << c.name;
        if (!c.line.empty()) {
            // The whole log is compared: a failure writes this one line and nothing else.
            EXPECT_EQ(log.lines(), std::vector<std::string>{c.line}) << c.name;
        } else {
            EXPECT_TRUE(log.lines().empty()) << c.name;
        }
    }
    EXPECT_EQ(StaticResourceServer::kDefaultProviderTimeout, 60s);
}

TEST(StaticResourceServerTests, WithoutAProviderAuthorizedRequestsGet500) {
    // Built by hand because the fixture always sets a provider.
    StaticResourceServer server(url("https://platform.example.test"), 0);
    const int port = server.start();
    EXPECT_EQ(get(port, kLogoTarget, browserAgent(server), server.certificatePEM()).status, 500);
    // The agent is checked before the provider is looked for: without the token the answer is 403,
    // not 500.
    EXPECT_EQ(get(port, kLogoTarget, std::nullopt, server.certificatePEM()).status, 403);
}

TEST(StaticResourceServerTests, RestartMovesToANewPortAnnouncesItAndKeepsTokenAndCertificate) {
    // The server gets a plain pointer to the center, so the center is declared first and outlives
    // the fixture.
    platform::foundation::NotificationCenter center;
    std::vector<platform::foundation::Notification> posted;
    center.addObserver(StaticResourceServer::kPortDidChangeNotification,
                       [&](const platform::foundation::Notification& notification) { posted.push_back(notification); });
    StaticResourceServer::Options options;
    options.notificationCenter = &center;
    ServerFixture fixture({{"https://platform.example.test" + kLogoTarget, kLogoBytes}}, TableProvider::Unknown::error,
                          options);
    const auto token = fixture.server.permissionUserAgentValue();
    const auto certificate = fixture.server.certificatePEM();
    const int first = fixture.port;
    EXPECT_TRUE(posted.empty()) << "a plain start announces nothing";

    fixture.server.stop();
    EXPECT_FALSE(fixture.server.isRunning());
    // A stopped server goes on reporting its last port.
    EXPECT_EQ(fixture.server.port(), first);
    EXPECT_FALSE(fixture.get(kLogoTarget).connected);

    // While this socket listens, the old port cannot be bound again.
    PortHolder blocker(first);  // the restart has to move
    ASSERT_TRUE(blocker.bound);
    const int second = fixture.server.restart();
    EXPECT_NE(second, first);
    EXPECT_EQ(fixture.server.port(), second);
    EXPECT_TRUE(fixture.server.isRunning());
    // Checked as soon as restart() returns, so the announcement must have been delivered by then.
    ASSERT_EQ(posted.size(), 1u);
    EXPECT_EQ(posted[0].userInfo, (platform::foundation::JSON{{StaticResourceServer::kPortKey, second}}));
    EXPECT_EQ(posted[0].sender, &fixture.server);
    EXPECT_EQ(fixture.server.permissionUserAgentValue(), token);
    EXPECT_EQ(fixture.server.certificatePEM(), certificate);
    // The fixture's get() would otherwise still call the old port, where the blocker now listens.
    fixture.port = second;
    EXPECT_EQ(fixture.get(kLogoTarget).status, 200);

    // A start while running replaces the instance.
    const int third = fixture.server.start();
    fixture.port = third;
    EXPECT_EQ(fixture.get(kLogoTarget).status, 200);
    // Still the one from the restart: a start announces nothing, even when it replaces a running
    // instance.
    EXPECT_EQ(posted.size(), 1u);
}

TEST(StaticResourceServerTests, StopAnswersRequestsWaitingForTheProvider) {
    StaticResourceServer::Options options;
    // Far above the 10 s limit below, so a timely 404 can only come from the stop and not from the
    // provider's time bound.
    options.providerTimeout = 60s;
    ServerFixture fixture({}, TableProvider::Unknown::hold, options);
    std::promise<int> status;
    // Sent from a second thread, since the request blocks until the server gives up on the
    // provider.
    std::thread request([&] { status.set_value(fixture.get("/resource/" + kStamp + "/held.png").status); });
    while (fixture.provider->asked().empty()) std::this_thread::sleep_for(1ms);
    const auto stopping = std::chrono::steady_clock::now();
    fixture.server.stop();
    // The value may already be set by now; the promise keeps it until the future is taken.
    auto future = status.get_future();
    EXPECT_EQ(testing::await(future), 404);
    EXPECT_LT(std::chrono::steady_clock::now() - stopping, 10s);
    request.join();
}

TEST(StaticResourceServerTests, TLSIdentityFromTheOwnerAndItsFailures) {
    auto certificates = testsupport::TestCertificates::generate();
    StaticResourceServer::Options options;
    options.tlsIdentity = LocalTLSIdentity{certificates.serverCertificatePEM, certificates.serverPrivateKeyPEM};
    ServerFixture fixture({{"https://platform.example.test" + kLogoTarget, kLogoBytes}}, TableProvider::Unknown::error,
                          options);
    // Trusts only the authority that issued the certificate. The fixture's get() is not used
    // because it trusts the server's own certificate text instead.
    EXPECT_EQ(get(fixture.port, kLogoTarget, browserAgent(fixture.server), certificates.authorityCertificatePEM).status,
              200);

    // A valid key, but from another generated set, so it does not belong to the certificate it is
    // paired with below.
    const auto otherKey = testsupport::TestCertificates::generate().serverPrivateKeyPEM;
    const std::vector<LocalTLSIdentity> broken{
        {"", certificates.serverPrivateKeyPEM},
        {certificates.serverCertificatePEM, "not a key"},
        {certificates.serverCertificatePEM, otherKey},
    };
    for (const auto& identity : broken) {
        StaticResourceServer::Options brokenOptions;
        brokenOptions.tlsIdentity = identity;
        // Outside the try block on purpose: building a server with a broken identity must succeed,
        // and the error is expected from start().
        StaticResourceServer server(url("https://platform.example.test"), 0, brokenOptions);
        try {
            server.start();
            ADD_FAILURE() << "started with a broken identity";
        } catch (const StaticResourceServerError& error) {
            EXPECT_EQ(error.code(), StaticResourceServerError::Code::sslCredentialsUnavailable);
        }
        EXPECT_FALSE(server.isRunning());
    }
}

TEST(StaticResourceServerTests, FixedPortIsBoundOrTheStartFailsWithTheReason) {
    int port = 0;
    {
        PortHolder holder(0);
        ASSERT_TRUE(holder.bound);
        port = holder.port;
        // The holder is still listening on this port, so the start has to fail.
        StaticResourceServer blocked(url("https://platform.example.test"), port);
        try {
            blocked.start();
            ADD_FAILURE() << "bound a busy port";
        } catch (const StaticResourceServerError& error) {
            EXPECT_EQ(error.code(), StaticResourceServerError::Code::unknown);
            EXPECT_EQ(error.description(), "The local server cannot listen on 127.0.0.1:" + std::to_string(port) + ".");
        }
        EXPECT_FALSE(blocked.isRunning());
        // A fixed port is reported even though the server never listened on it.
        EXPECT_EQ(blocked.port(), port);
    }
    // The holder's scope has ended and freed the port, so the same number can now be bound.
    StaticResourceServer server(url("https://platform.example.test"), port);
    EXPECT_EQ(server.start(), port);
    EXPECT_EQ(server.port(), port);
    // The second socket asks for port sharing and must still fail, which shows that the server did
    // not allow sharing on its own socket.
    EXPECT_FALSE(PortHolder(port, true).bound) << "nobody shares the server's port";
}

}  // namespace
}  // namespace corvessa
