// The local platform server for tests: a real HTTPS server on 127.0.0.1 and a free port that answers
// what the platform answers, from fixture files (TestSupport/PlatformServer/Fixtures).
//
// At start it makes a fresh test certificate authority and a server certificate for "localhost" and
// 127.0.0.1; clients trust `certificateAuthorityPEM()` as an extra trust anchor. The same server is
// reachable as two hosts, `baseURL()` (https://127.0.0.1:<port>/) and `alternateBaseURL()`
// (https://localhost:<port>/), for tests of "credentials only for the instance host".
//
// Answering a request: the request is first recorded in the request log; then, in this order,
// 1. a failure mode, when one is set, answers instead of everything else;
// 2. handlers registered with `on`, the latest registration first, that match method and path;
// 3. the fixture routes (see Routes/FixtureRoutes.h: quick actions, gates, icons, images, observability
//    uploads, diagnostics, records);
// 4. otherwise 404 with a small HTML page.
// Paths are matched as sent, still percent-encoded ("/kobjects/a%2Fb/..."), against the whole path.
//
// Thread safety: all methods may be called from any thread; handlers run on the server's threads, several
// at a time.
#pragma once

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <regex>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace testsupport {

// One request as the server received it.
struct RecordedRequest {
    std::string method;
    std::string path;   // percent-encoded, as sent, without the query
    std::string query;  // percent-encoded, without "?"; empty when there was none
    std::vector<std::pair<std::string, std::string>> queryItems;  // decoded, in order
    std::vector<std::pair<std::string, std::string>> headers;     // as received, ordered by name
    std::string body;
    // For handlers: the capture groups of the matching route ([0] = whole path). Empty in the request log.
    std::vector<std::string> matches;
    // In the request log: when the server had read the request, and when its answer was ready to be
    // written (none until then). Unset elsewhere.
    std::chrono::steady_clock::time_point received{};
    std::optional<std::chrono::steady_clock::time_point> answered;

    // First value of a header, any letter case.
    std::optional<std::string> header(std::string_view name) const;
    // First value of a query item (decoded).
    std::optional<std::string> queryValue(std::string_view name) const;
    // The n-th capture group, percent-decoded (empty when there is no such group).
    std::string decodedMatch(std::size_t index) const;
};

// What a handler answers.
struct ServerResponse {
    int status = 200;
    std::string body;
    std::string contentType = "application/json";
    std::vector<std::pair<std::string, std::string>> headers;
    // Sends the status line and headers, then cuts the connection before the body: the client sees a
    // transport failure.
    bool dropConnection = false;

    static ServerResponse json(std::string body, int status = 200);
    static ServerResponse text(std::string body, int status = 200, std::string contentType = "text/plain");
    static ServerResponse notFound();
    static ServerResponse redirect(std::string location, int status = 302);
    static ServerResponse dropped();
};

using ServerHandler = std::function<ServerResponse(const RecordedRequest&)>;

// One record edit the record routes took (a PATCH): the client's idempotency key, when it sent one, the
// record and the fields set (a JSON object's text).
struct RecordEdit {
    std::optional<std::string> key;
    std::string id;
    std::string fieldsJSON;
};

// What the image routes saw of one request: the headers that tell who asked.
struct ImageRequest {
    std::string path;
    std::string host;  // the Host header
    std::optional<std::string> userAgent;
    std::optional<std::string> cookie;
};

class PlatformServer {
public:
    // What every request gets while it is set.
    enum class FailureMode {
        none,
        internalServerError,  // 500 with a JSON error body
        unauthorized,         // 401 with a JSON error body
        dropConnection,       // cut before the body (a transport failure on the client)
        dropAnswer,           // answered as usual (the request takes effect), then cut before the body
    };

    // A stopped server. `fixturesFolder` defaults to the Fixtures folder of the source tree.
    PlatformServer();
    explicit PlatformServer(std::filesystem::path fixturesFolder);
    // Stops the server.
    ~PlatformServer();
    PlatformServer(const PlatformServer&) = delete;
    PlatformServer& operator=(const PlatformServer&) = delete;

    // Makes the certificates, binds a free port on 127.0.0.1 and starts answering. Throws
    // std::runtime_error when it cannot. REQUIRES: not running.
    void start();
    // From the next start on, lets a client send up to 100 requests on one connection (idle for at most a
    // second), as a real platform server does, for runs of many requests such as a priming sync. By
    // default a connection carries one request. Either way each connection is served on a thread of its
    // own, so connections that send nothing (no TLS handshake, or no further request) keep no other client
    // waiting.
    void keepConnectionsAlive();
    // From the next start on, binds `port` when it is free, else a free port as before (a host keeps its
    // instance URL, and so its caches, across runs).
    void setPreferredPort(int port);
    // Answers `request` as a received one would be answered by the handlers and fixture routes (failure
    // modes and held paths aside), without a connection and without logging it: set-up calls of an
    // in-process user, such as the demo mode's record set, go through it.
    ServerResponse answerDirectly(RecordedRequest request) const;
    // Releases held requests, stops answering and waits for the server thread. Does nothing when stopped.
    void stop();
    bool isRunning() const;

    // REQUIRES: started (else these throw std::logic_error).
    int port() const;
    std::string baseURL() const;           // "https://127.0.0.1:<port>/"
    std::string alternateBaseURL() const;  // "https://localhost:<port>/"
    // `path` (beginning with "/", already encoded) on this server under `host`.
    std::string url(std::string_view path, std::string_view host = "127.0.0.1") const;
    const std::string& certificateAuthorityPEM() const;

    static std::filesystem::path defaultFixturesFolder();
    const std::filesystem::path& fixturesFolder() const;

    // Answers `method` requests whose whole encoded path equals `path` (or matches `pattern`) with
    // `handler`, before the fixtures. `method` "*" matches every method.
    void on(std::string method, std::string path, ServerHandler handler);
    void on(std::string method, std::regex pattern, ServerHandler handler);
    // Forgets every handler registered with `on`.
    void removeHandlers();

    void setFailureMode(FailureMode mode);

    // OAuth (Routes/FixtureRoutes.h, TestUser.h): from now on, with `require` set, every request under
    // "/services/data/" needs "Authorization: Bearer <an access token this server issued and that is
    // still valid>", else it is answered 401 with INVALID_SESSION_ID. Off by default.
    void requireAccessTokens(bool require);
    // Every access token issued so far becomes invalid (refresh tokens stay valid).
    void expireAccessTokens();

    // The record table of the record routes (GET and PATCH /services/data/v58.0/ui-api/records/<id>).
    // `putRecord` stores the record (a JSON object with "id", "apiName" and "fields", each field
    // {"value", "displayValue"}) under `id`; throws std::invalid_argument when the text is no JSON object.
    void putRecord(const std::string& id, const std::string& recordJSON);
    // The record's JSON text as the routes hold it now (PATCHes applied); nothing for an unknown id.
    std::optional<std::string> storedRecord(const std::string& id) const;
    // The edits the record table took, oldest first. A PATCH whose "Idempotency-Key" an edit already
    // took is answered with the record and is no edit.
    std::vector<RecordEdit> recordEdits() const;
    // Keeps the record edits in `file` from now on (one JSON line each, written before the PATCH is
    // answered) and applies those the file holds to the records put so far and to those of the priming
    // record set, so a server started again over the same file serves the records as an earlier one left
    // them. Throws std::runtime_error when the file cannot be opened.
    void keepRecordEdits(const std::filesystem::path& file);

    // Requests whose path equals `path` wait before they are answered until `releaseHeldRequests()` or
    // `stop()` (at most 30 s). Lets tests act while a request is in flight.
    void holdRequests(std::string path);
    // Blocks until `count` requests in all have been held (at most `timeout`). Returns whether they were.
    bool waitForHeldRequests(int count, std::chrono::milliseconds timeout = std::chrono::seconds(10));
    // Lets every held and future request of the held paths through, and stops holding.
    void releaseHeldRequests();

    // The request log, oldest first.
    std::vector<RecordedRequest> requests() const;
    // The logged requests whose path equals `path`.
    std::vector<RecordedRequest> requests(std::string_view path) const;
    // The requests the observability upload endpoint received and accepted.
    std::vector<RecordedRequest> uploads() const;
    // The requests the image routes (/images/...) answered, oldest first.
    std::vector<ImageRequest> imageRequests() const;
    // Empties the request log, the uploads and the image requests.
    void clearRequests();

    // Whether the request log keeps each request (at first it does). When it does not, it keeps only
    // their count: a benchmark that reads no requests turns it off, so that what it measures holds no log.
    void setKeepsRequests(bool keeps);
    // With a `limit`, the request log keeps only the last `limit` requests from now on (the oldest leave
    // it as new ones come); without one, every request (as at first). requestCount() counts them all.
    void setRequestLogLimit(std::optional<std::size_t> limit);
    // How many requests the server received since it started or was last cleared, kept or not.
    std::size_t requestCount() const;

private:
    struct Impl;
    std::shared_ptr<Impl> impl_;
};

}  // namespace testsupport
