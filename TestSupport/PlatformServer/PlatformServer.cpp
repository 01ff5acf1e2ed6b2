/*
 * Runs an HTTPS server on a background thread and passes every request through one path: copy it
 * into a RecordedRequest, log it, hold it if its path is held, choose an answer, write it out. The
 * choice goes from failure mode to token check to registered handlers to fixture routes to 404.
 * The state lives in a shared Impl, whose mutex guards the log, the holds and the failure mode,
 * while the record table and tokens are shared with the fixture routes. The public methods are
 * mostly thin, locked access to that state. start() and stop() bracket a run, and the registered
 * handlers and the log outlive it.
 */
#include "TestSupport/PlatformServer/PlatformServer.h"

#include "Platform/Foundation/JSON.h"
#include "Platform/Foundation/URL.h"
#include "Platform/Foundation/URLRequest.h"
#include "TestSupport/PlatformServer/Routes/FixtureRoutes.h"
#include "TestSupport/PlatformServer/Routes/RouteTable.h"
#include "TestSupport/ServerThread.h"
#include "TestSupport/TestCertificates.h"

#include <atomic>
#include <httplib.h>

#include <condition_variable>
#include <cstdint>
#include <cstdlib>
#include <deque>
#include <mutex>
#include <set>
#include <stdexcept>
#include <thread>
#include <utility>

namespace testsupport {

namespace {

using platform::foundation::headerNamesEqual;
using platform::foundation::percentDecode;

// Text with a broken percent escape comes back as it was sent instead of being lost.
std::string decodeOrKeep(const std::string& text) { return percentDecode(text).value_or(text); }

// Headers that cpp-httplib adds to a request itself.
bool isServerAddedHeader(const std::string& name) {
    return name == "REMOTE_ADDR" || name == "REMOTE_PORT" || name == "LOCAL_ADDR" || name == "LOCAL_PORT";
}

// Works from the raw request target, not from the library's parsed path, so that path and query
// stay percent-encoded for matching and for the log.
RecordedRequest record(const httplib::Request& request) {
    RecordedRequest recorded;
    recorded.method = request.method;
    const auto question = request.target.find('?');
    recorded.path = request.target.substr(0, question);
    if (question != std::string::npos) recorded.query = request.target.substr(question + 1);
    std::size_t start = 0;
    // Runs until start passes the end of the query, and skips empty items. "a=1&&b" gives ("a",
    // "1") and ("b", ""): the second item is empty, and "b" has no equals sign.
    while (!recorded.query.empty() && start <= recorded.query.size()) {
        auto end = recorded.query.find('&', start);
        if (end == std::string::npos) end = recorded.query.size();
        const auto item = recorded.query.substr(start, end - start);
        if (!item.empty()) {
            // Splits at the first equals sign and decodes afterwards, so "q=a=b" gives the value
            // "a=b", and an encoded "%26" or "%3D" inside a value does not split it.
            const auto equals = item.find('=');
            recorded.queryItems.emplace_back(decodeOrKeep(item.substr(0, equals)),
                                             equals == std::string::npos ? "" : decodeOrKeep(item.substr(equals + 1)));
        }
        start = end + 1;
    }
    for (const auto& [name, value] : request.headers) {
        if (!isServerAddedHeader(name)) recorded.headers.emplace_back(name, value);
    }
    recorded.body = request.body;
    return recorded;
}

// respond() calls this for the modes that replace the answer. It handles none and dropAnswer
// itself, so the 404 at the end is only there to complete the function.
ServerResponse failureResponse(PlatformServer::FailureMode mode) {
    switch (mode) {
        case PlatformServer::FailureMode::internalServerError:
            return ServerResponse::json(
                R"([{"errorCode":"SERVER_FAILURE","message":"The test server was told to fail."}])", 500);
        case PlatformServer::FailureMode::unauthorized:
            return ServerResponse::json(R"([{"errorCode":"INVALID_SESSION","message":"The session is not valid."}])",
                                        401);
        case PlatformServer::FailureMode::dropConnection: return ServerResponse::dropped();
        case PlatformServer::FailureMode::dropAnswer:
        case PlatformServer::FailureMode::none: break;
    }
    return ServerResponse::notFound();
}

void write(const ServerResponse& answer, httplib::Response& response) {
    response.status = answer.status;
    for (const auto& [name, value] : answer.headers) response.set_header(name, value);
    if (answer.dropConnection) {
        // Promises a body, then fails to produce it: the connection closes after the headers.
        response.set_content_provider(64, answer.contentType,
                                      [](std::size_t, std::size_t, httplib::DataSink&) { return false; });
        // Leaves before set_content, which would give the response a real body in place of the
        // failing provider. A dropped answer's own body is therefore never sent.
        return;
    }
    response.set_content(answer.body, answer.contentType);
}

}  // namespace

std::optional<std::string> RecordedRequest::header(std::string_view name) const {
    for (const auto& [headerName, value] : headers) {
        if (headerNamesEqual(headerName, name)) return value;
    }
    return std::nullopt;
}

std::optional<std::string> RecordedRequest::queryValue(std::string_view name) const {
    for (const auto& [itemName, value] : queryItems) {
        if (itemName == name) return value;
    }
    return std::nullopt;
}

std::string RecordedRequest::decodedMatch(std::size_t index) const {
    // Index 0 is the whole path, so the first group of a pattern is index 1.
    return index < matches.size() ? decodeOrKeep(matches[index]) : std::string();
}

ServerResponse ServerResponse::json(std::string body, int status) {
    return ServerResponse{status, std::move(body), "application/json", {}, false};
}

ServerResponse ServerResponse::text(std::string body, int status, std::string contentType) {
    return ServerResponse{status, std::move(body), std::move(contentType), {}, false};
}

ServerResponse ServerResponse::notFound() {
    return text("<html><body><h1>Not Found</h1></body></html>", 404, "text/html");
}

ServerResponse ServerResponse::redirect(std::string location, int status) {
    return ServerResponse{status, "", "text/plain", {{"Location", std::move(location)}}, false};
}

ServerResponse ServerResponse::dropped() { return ServerResponse{200, "", "application/json", {}, true}; }

// The members above the mutex are not guarded by it: start() and stop() set the server, thread,
// folder and port, and the two atomics may be changed from another thread at any time.
struct PlatformServer::Impl {
    std::filesystem::path fixturesFolder;
    RouteTable handlers;  // registered with `on`, newest first
    RouteTable fixtures;
    // Held by shared pointer because the fixture routes use the same table and tokens; what
    // putRecord stores is what those routes see.
    std::shared_ptr<RecordTable> records = std::make_shared<RecordTable>();
    std::shared_ptr<OAuthTokens> tokens = std::make_shared<OAuthTokens>();

    // Set only while the server runs; isRunning() and the "not started" checks go by it.
    std::unique_ptr<httplib::SSLServer> server;
    std::thread thread;
    std::filesystem::path certificateFolder;
    std::string authorityPEM;
    int port = 0;
    std::atomic<bool> keepAlive{false};
    std::atomic<int> preferredPort{0};

    mutable std::mutex mutex;  // guards everything below
    std::condition_variable changed;
    FailureMode failureMode = FailureMode::none;
    std::set<std::string> heldPaths;
    // A running total of requests that were ever held, not the number waiting now; a release does
    // not lower it.
    int heldCount = 0;
    bool stopping = false;
    std::deque<RecordedRequest> log;
    // How many requests ever entered the log: the log's first entry is number logged - log.size().
    std::uint64_t logged = 0;
    bool keepsRequests = true;
    std::optional<std::size_t> logLimit;
    std::size_t requestCount = 0;
    std::vector<RecordedRequest> uploads;
    std::vector<ImageRequest> imageRequests;

    void answer(const httplib::Request& request, httplib::Response& response);
    // The answer to a request read under failure mode `mode`.
    ServerResponse respond(RecordedRequest recorded, FailureMode mode) const;
    // Notes in the log that the answer of its entry number `entry` is ready (nothing once it left the log).
    void noteAnswered(std::uint64_t entry);
    // The answer of the handlers, else the fixture routes, else 404.
    ServerResponse route(RecordedRequest recorded) const;
    void holdIfAsked(const std::string& path);
    // REQUIRES: mutex held.
    void trimLog();
    // False for a REST request without a valid access token while tokens are required.
    bool isAuthorized(const RecordedRequest& recorded) const;
};

bool PlatformServer::Impl::isAuthorized(const RecordedRequest& recorded) const {
    // rfind with position 0 tests for a prefix. Paths outside "/services/data/", such as
    // "/fixture/image.png", pass without a token even while tokens are required.
    if (!tokens->required() || recorded.path.rfind("/services/data/", 0) != 0) return true;
    const auto authorization = recorded.header("Authorization").value_or("");
    const std::string prefix = "Bearer ";
    // A missing header was replaced by an empty string, which fails the prefix test before substr
    // is reached.
    return authorization.rfind(prefix, 0) == 0 && tokens->isValidAccessToken(authorization.substr(prefix.size()));
}

// Drops from the front, where the oldest entries are. A limit of 0 leaves the log empty, and
// without a limit nothing is dropped.
void PlatformServer::Impl::trimLog() {
    while (logLimit && log.size() > *logLimit) log.pop_front();
}

// Waiting gives the mutex up, so other requests go on while this one is held. The wait ends when
// the path is released, when the server stops, or after 30 seconds, and the request is then
// answered normally.
void PlatformServer::Impl::holdIfAsked(const std::string& path) {
    std::unique_lock lock(mutex);
    if (!heldPaths.count(path)) return;
    ++heldCount;
    // Wakes waitForHeldRequests, which shares this condition variable. Held requests wake too,
    // find their path still held and wait again.
    changed.notify_all();
    changed.wait_for(lock, std::chrono::seconds(30), [&] { return stopping || !heldPaths.count(path); });
}

void PlatformServer::Impl::answer(const httplib::Request& request, httplib::Response& response) {
    auto recorded = record(request);
    recorded.received = std::chrono::steady_clock::now();
    FailureMode mode;
    std::optional<std::uint64_t> entry;
    {
        std::lock_guard lock(mutex);
        ++requestCount;
        if (keepsRequests) {
            // Logs a copy before the request is held or answered, so a test can see a request that
            // is still in flight. The log's copy has no matches, as these are filled in later on
            // the other one.
            log.push_back(recorded);
            // Entries are numbered from 0 over the server's whole life. The number, unlike a
            // position in the log, stays right when older entries leave.
            entry = logged++;
            trimLog();
        }
        // Read before the hold: a failure mode set while the request is held does not change its
        // answer.
        mode = failureMode;
    }
    holdIfAsked(recorded.path);
    auto answered = respond(std::move(recorded), mode);
    // Noted before the answer is written, so a client that has its answer finds the time already
    // in the log.
    if (entry) noteAnswered(*entry);
    write(answered, response);
}

// A failure mode comes before the token check, so internalServerError gives 500 even to a request
// without a token. With dropAnswer the request still runs through its handler and takes effect;
// only the delivery is cut.
ServerResponse PlatformServer::Impl::respond(RecordedRequest recorded, FailureMode mode) const {
    if (mode != FailureMode::none && mode != FailureMode::dropAnswer) return failureResponse(mode);
    if (!isAuthorized(recorded)) {
        return ServerResponse::json(R"([{"message":"Session expired or invalid","errorCode":"INVALID_SESSION_ID"}])",
                                    401);
    }
    auto answered = route(std::move(recorded));
    // Keeps a drop that the handler asked for itself, whatever the mode.
    answered.dropConnection = answered.dropConnection || mode == FailureMode::dropAnswer;
    return answered;
}

void PlatformServer::Impl::noteAnswered(std::uint64_t entry) {
    const auto now = std::chrono::steady_clock::now();
    std::lock_guard lock(mutex);
    // With 70 requests logged and a limit of 64, the log holds entries 6 to 69: entry 10 is at
    // index 4, and entry 5 is gone and is ignored. After clearRequests() the log is empty, first
    // equals logged, and earlier entries are ignored as well.
    const auto first = logged - log.size();
    if (entry >= first) log[entry - first].answered = now;
}

// Takes the request by value because it writes the route's captures into it before the handler
// runs. The path is matched without its query.
ServerResponse PlatformServer::Impl::route(RecordedRequest recorded) const {
    auto match = handlers.find(recorded.method, recorded.path, true);
    if (!match) match = fixtures.find(recorded.method, recorded.path);
    if (!match) return ServerResponse::notFound();
    recorded.matches = std::move(match->captures);
    // An exception from a handler becomes a 500 with its message, so the client gets an answer it
    // can report.
    try {
        return match->handler(recorded);
    } catch (const std::exception& error) {
        return ServerResponse::text(std::string("handler failed: ") + error.what(), 500);
    }
}

PlatformServer::PlatformServer() : PlatformServer(defaultFixturesFolder()) {}

PlatformServer::PlatformServer(std::filesystem::path fixturesFolder) : impl_(std::make_shared<Impl>()) {
    impl_->fixturesFolder = std::move(fixturesFolder);
    // The Impl owns the fixture routes, which own these callbacks. A shared pointer in them would
    // form a cycle that keeps the Impl alive forever.
    std::weak_ptr<Impl> weak = impl_;
    auto recordUpload = [weak](const RecordedRequest& request) {
        if (auto impl = weak.lock()) {
            std::lock_guard lock(impl->mutex);
            impl->uploads.push_back(request);
        }
    };
    auto recordImageRequest = [weak](const RecordedRequest& request) {
        if (auto impl = weak.lock()) {
            std::lock_guard lock(impl->mutex);
            impl->imageRequests.push_back(ImageRequest{request.path, request.header("Host").value_or(""),
                                                       request.header("User-Agent"), request.header("Cookie")});
        }
    };
    addFixtureRoutes(impl_->fixtures, FixtureContext{impl_->fixturesFolder, recordUpload, recordImageRequest,
                                                     impl_->records, impl_->tokens});
}

PlatformServer::~PlatformServer() { stop(); }

std::filesystem::path PlatformServer::defaultFixturesFolder() { return PLATFORM_SERVER_FIXTURES_DIR; }

const std::filesystem::path& PlatformServer::fixturesFolder() const { return impl_->fixturesFolder; }

void PlatformServer::start() {
    if (impl_->server) throw std::logic_error("PlatformServer already running");
    // mkdtemp replaces the X characters in place, so it needs this writable string, which
    // afterwards holds the folder's real name.
    std::string pattern = (std::filesystem::temp_directory_path() / "platform-server.XXXXXX").string();
    if (!::mkdtemp(pattern.data())) throw std::runtime_error("PlatformServer: no temporary folder");
    impl_->certificateFolder = pattern;
    // Covers both hosts the server is reached by, so baseURL() and alternateBaseURL() both pass a
    // client's host name check.
    const auto certificates = TestCertificates::generate({"localhost"}, {"127.0.0.1"});
    const auto files = certificates.writeTo(impl_->certificateFolder);
    impl_->authorityPEM = certificates.authorityCertificatePEM;

    auto server = std::make_unique<httplib::SSLServer>(files.serverCertificate.c_str(), files.serverPrivateKey.c_str());
    if (!server->is_valid()) throw std::runtime_error("PlatformServer: invalid TLS setup");
    server->set_tcp_nodelay(true);
    // A connection that sends nothing (no TLS handshake, or no next request on a kept one) holds its thread
    // for seconds: on threads of their own, such connections cannot keep other clients waiting.
    serveConnectionsOnThreadsOfTheirOwn(*server);
    if (impl_->keepAlive) {
        server->set_keep_alive_max_count(100);
        server->set_keep_alive_timeout(1);
    } else {
        server->set_keep_alive_max_count(1);  // a thread is free again after each request
    }
    // A plain pointer is enough here, as the destructor calls stop() before it lets go of the
    // Impl.
    auto* impl = impl_.get();
    const auto handler = boundedRequestHandler([impl](const httplib::Request& request, httplib::Response& response) {
        impl->answer(request, response);
    });
    // Matches line breaks too, which "." does not, so a path with an encoded newline still reaches
    // the handler.
    const std::string everyPath = R"([\s\S]*)";
    server->Get(everyPath, handler);
    server->Post(everyPath, handler);
    server->Put(everyPath, handler);
    server->Patch(everyPath, handler);
    server->Delete(everyPath, handler);
    server->Options(everyPath, handler);
    const int port = bindWithFullBacklog(*server, "127.0.0.1", impl_->preferredPort.load());
    if (port <= 0) throw std::runtime_error("PlatformServer: no free port");
    {
        std::lock_guard lock(impl_->mutex);
        // An earlier stop() left this true, and held requests would then pass straight through. It
        // is reset before the server accepts requests.
        impl_->stopping = false;
    }
    impl_->port = port;
    // Stored only after binding succeeded, so a failed start leaves isRunning() false and start()
    // can be called again.
    impl_->server = std::move(server);
    // The socket listens once bound, so requests queue up even before the thread accepts them.
    impl_->thread = listenInBackground(*impl_->server);
}

void PlatformServer::keepConnectionsAlive() { impl_->keepAlive = true; }

void PlatformServer::setPreferredPort(int port) { impl_->preferredPort = port; }

// Goes straight to route(), which also skips the access token check and the request count.
ServerResponse PlatformServer::answerDirectly(RecordedRequest request) const { return impl_->route(std::move(request)); }

// Held requests are woken first, since each could otherwise keep its thread busy for up to 30
// seconds. The thread is joined before the server object it runs on is destroyed.
void PlatformServer::stop() {
    if (!impl_->server) return;
    {
        std::lock_guard lock(impl_->mutex);
        impl_->stopping = true;
        impl_->changed.notify_all();
    }
    impl_->server->stop();
    impl_->thread.join();
    impl_->server.reset();
    // The overload with an error code does not throw, which matters because the destructor runs
    // this too. A folder that cannot be removed is left behind.
    std::error_code ignored;
    std::filesystem::remove_all(impl_->certificateFolder, ignored);
}

bool PlatformServer::isRunning() const { return impl_->server != nullptr; }

int PlatformServer::port() const {
    if (!impl_->server) throw std::logic_error("PlatformServer not started");
    return impl_->port;
}

std::string PlatformServer::baseURL() const { return url("/"); }

std::string PlatformServer::alternateBaseURL() const { return url("/", "localhost"); }

std::string PlatformServer::url(std::string_view path, std::string_view host) const {
    return "https://" + std::string(host) + ":" + std::to_string(port()) + std::string(path);
}

const std::string& PlatformServer::certificateAuthorityPEM() const {
    if (!impl_->server) throw std::logic_error("PlatformServer not started");
    return impl_->authorityPEM;
}

void PlatformServer::on(std::string method, std::string path, ServerHandler handler) {
    impl_->handlers.addExact(std::move(method), std::move(path), std::move(handler));
}

void PlatformServer::on(std::string method, std::regex pattern, ServerHandler handler) {
    impl_->handlers.add(std::move(method), std::move(pattern), std::move(handler));
}

// The fixture routes are in a table of their own and stay.
void PlatformServer::removeHandlers() { impl_->handlers.clear(); }

void PlatformServer::requireAccessTokens(bool require) { impl_->tokens->setRequired(require); }

void PlatformServer::expireAccessTokens() { impl_->tokens->expireAccessTokens(); }

// Applies to requests logged from now on; one already past that point keeps the mode it read.
void PlatformServer::setFailureMode(FailureMode mode) {
    std::lock_guard lock(impl_->mutex);
    impl_->failureMode = mode;
}

void PlatformServer::putRecord(const std::string& id, const std::string& recordJSON) {
    auto record = platform::foundation::parseJSON(recordJSON);
    // Both broken JSON and valid JSON of another kind, such as "[1]", are refused here, before the
    // table is touched.
    if (!record || !record->is_object()) throw std::invalid_argument("PlatformServer: a record is a JSON object");
    impl_->records->put(id, std::move(*record));
}

std::optional<std::string> PlatformServer::storedRecord(const std::string& id) const {
    const auto record = impl_->records->get(id);
    if (!record) return std::nullopt;
    return platform::foundation::toJSONString(*record);
}

std::vector<RecordEdit> PlatformServer::recordEdits() const {
    std::vector<RecordEdit> edits;
    for (const auto& edit : impl_->records->edits()) {
        edits.push_back(RecordEdit{edit.key, edit.id, platform::foundation::toJSONString(edit.fields)});
    }
    return edits;
}

void PlatformServer::keepRecordEdits(const std::filesystem::path& file) { impl_->records->keepEditsIn(file); }

void PlatformServer::holdRequests(std::string path) {
    std::lock_guard lock(impl_->mutex);
    impl_->heldPaths.insert(std::move(path));
}

bool PlatformServer::waitForHeldRequests(int count, std::chrono::milliseconds timeout) {
    std::unique_lock lock(impl_->mutex);
    // Compares with the running total: after two requests were held and released, waiting for 3
    // needs just one more, and waiting for 2 returns at once.
    return impl_->changed.wait_for(lock, timeout, [&] { return impl_->heldCount >= count; });
}

void PlatformServer::releaseHeldRequests() {
    std::lock_guard lock(impl_->mutex);
    // Emptying the set is what lets the waiting requests go on; the notification only makes them
    // look again.
    impl_->heldPaths.clear();
    impl_->changed.notify_all();
}

std::vector<RecordedRequest> PlatformServer::requests() const {
    std::lock_guard lock(impl_->mutex);
    // Copies the log under the lock, so the caller's list does not change as new requests arrive
    // or answers are noted.
    return {impl_->log.begin(), impl_->log.end()};
}

std::vector<RecordedRequest> PlatformServer::requests(std::string_view path) const {
    std::lock_guard lock(impl_->mutex);
    std::vector<RecordedRequest> matching;
    for (const auto& request : impl_->log) {
        // Compares the encoded path without the query, so "/a?x=1" is found under "/a".
        if (request.path == path) matching.push_back(request);
    }
    return matching;
}

std::vector<RecordedRequest> PlatformServer::uploads() const {
    std::lock_guard lock(impl_->mutex);
    return impl_->uploads;
}

std::vector<ImageRequest> PlatformServer::imageRequests() const {
    std::lock_guard lock(impl_->mutex);
    return impl_->imageRequests;
}

// The entry counter is left alone: were it reset, a request still being answered could mark a
// newer entry as its own. The total of held requests stays too.
void PlatformServer::clearRequests() {
    std::lock_guard lock(impl_->mutex);
    impl_->log.clear();
    impl_->uploads.clear();
    impl_->imageRequests.clear();
    impl_->requestCount = 0;
}

void PlatformServer::setKeepsRequests(bool keeps) {
    std::lock_guard lock(impl_->mutex);
    // Entries already in the log stay when this is turned off.
    impl_->keepsRequests = keeps;
}

void PlatformServer::setRequestLogLimit(std::optional<std::size_t> limit) {
    std::lock_guard lock(impl_->mutex);
    impl_->logLimit = limit;
    // Applies at once: with 100 requests in the log, a limit of 64 drops the oldest 36 here.
    impl_->trimLog();
}

std::size_t PlatformServer::requestCount() const {
    std::lock_guard lock(impl_->mutex);
    return impl_->requestCount;
}

}  // namespace testsupport
