/*
 * Sends real HTTPS requests to a server running in the test's own process and checks both the
 * answers and what the server noted of them. Most tests use a fixture that starts a server and
 * makes a session trusting its certificate authority; a request goes out through that session, the
 * test waits for its answer, and then reads the server's request log, uploads, stored records or
 * edits by direct calls. Handlers, failure modes and holds stay in force until changed. The edit
 * log tests run further servers over one file, and the last tests use raw sockets beneath HTTP.
 */
#include "TestSupport/PlatformServer/PlatformServer.h"

#include "Platform/Foundation/JSON.h"
#include "Platform/Foundation/URL.h"
#include "Platform/Net/URLSession.h"
#include "TestSupport/NestedJSON.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <future>

namespace testsupport {
namespace {

using platform::foundation::percentEncode;
using platform::foundation::Result;
using platform::foundation::URL;
using platform::foundation::URLPosition;
using platform::foundation::URLRequest;
using platform::net::Response;
using platform::net::URLSession;
using platform::net::URLSessionConfiguration;
using namespace std::chrono_literals;

// GoogleTest builds a new fixture object for each test, so handlers, failure modes, records and
// logs set in one test do not reach the next.
class PlatformServerTest : public ::testing::Test {
protected:
    void SetUp() override {
        server.start();
        URLSessionConfiguration configuration;
        // The authority goes into the configuration before the session is made from it. A session
        // made without it fails to connect, as UntrustingClientIsRefused shows.
        configuration.extraTrustAnchorPEM = server.certificateAuthorityPEM();
        session = URLSession::make(configuration);
    }

    // Blocks until the answer is in. A dropped connection is returned as a failed Result for the
    // test to check, and only ten seconds of silence throw. An empty body means that none is set
    // on the request.
    Result<Response> fetch(const std::string& url, const std::string& method = "GET", std::string body = {}) {
        URLRequest request(URL::fromString(url).value());
        request.setHTTPMethod(method);
        if (!body.empty()) request.setHTTPBody(body);
        std::promise<Result<Response>> promise;
        session->dataTask(request, [&](Result<Response> result) { promise.set_value(std::move(result)); });
        auto future = promise.get_future();
        if (future.wait_for(10s) != std::future_status::ready) throw std::runtime_error("no answer within 10 s");
        return future.get();
    }

    // Does not look at the status, so an error answer with a JSON body would be returned like any
    // other. Use fetch where the status matters.
    platform::foundation::JSON fetchJSON(const std::string& url) {
        auto result = fetch(url);
        EXPECT_TRUE(result.isSuccess());
        return platform::foundation::parseJSON(result.value().body).value();
    }

    // Declared before the session so that it outlives the fixture's hold on it when the members
    // are destroyed in reverse order.
    PlatformServer server;
    std::shared_ptr<URLSession> session;
};

// Uses no fixture, since it needs neither a session nor a request. Stopping directly after
// starting, twenty times over, gives a stop that overtakes an unfinished start many chances to
// show up as a hang or as a server still marked running.
TEST(PlatformServerLifecycleTest, StopsRightAfterStartWithoutAnyRequest) {
    for (int run = 0; run < 20; ++run) {
        PlatformServer server;
        server.start();
        server.stop();
        EXPECT_FALSE(server.isRunning());
    }
}

TEST_F(PlatformServerTest, ServesFixturesOverTrustedTLSOnBothHostNames) {
    for (const auto& base : {server.baseURL(), server.alternateBaseURL()}) {
        // A base URL ends in a slash, so the path is added without one; server.url() takes the
        // path with its leading slash.
        auto gates = fetchJSON(base + "services/data/v48.0/connect/gates");
        EXPECT_EQ(gates["hasTransientErrors"], false);
        EXPECT_TRUE(gates["gates"].contains("BrokenGate"));
    }
    // The community id holds an encoded slash, which must stay inside its one path segment for the
    // route to match. Versions 47 and 48 give the same gates, while 46 has no route and answers
    // 404.
    EXPECT_EQ(fetchJSON(server.url("/services/data/v47.0/connect/communities/0DB%2F1/gates")),
              fetchJSON(server.url("/services/data/v48.0/connect/gates")));
    EXPECT_EQ(fetch(server.url("/services/data/v46.0/connect/gates")).value().response.statusCode(), 404);
}

TEST_F(PlatformServerTest, UntrustingClientIsRefused) {
    // This session is made without the extra trust anchor. The refusal happens in the TLS
    // handshake, so it arrives as a failed Result and not as an HTTP status.
    auto untrusting = URLSession::make();
    std::promise<Result<Response>> promise;
    untrusting->dataTask(URLRequest(URL::fromString(server.baseURL()).value()),
                         [&](Result<Response> result) { promise.set_value(std::move(result)); });
    auto future = promise.get_future();
    ASSERT_EQ(future.wait_for(10s), std::future_status::ready);
    EXPECT_TRUE(future.get().isFailure());
}

TEST_F(PlatformServerTest, QuickActionTemplatesCarryTheRequestedObjectDecoded) {
    // Left unencoded, the slash would split the path segment and the question mark would begin a
    // query. The answer must carry both characters decoded.
    const std::string object = "a/b?x";
    auto actions = fetchJSON(server.url("/services/data/v56.0/kobjects/" +
                                        percentEncode(object, URLPosition::pathSegment) + "/quickActions"));
    ASSERT_TRUE(actions.is_array());
    EXPECT_EQ(actions[0]["name"], "a/b?x.LogACall");

    // The query's literal has two escapes, a quote and a backslash, each written with a backslash
    // before it. The server has to undo both, so the name starts with O'Brien and one backslash,
    // followed by .LogACall. The later query names no SourceEntity and is answered with 400.
    const std::string query =
        R"(SELECT ApiName FROM PlatformAction WHERE ActionListContext = 'Record' AND SourceEntity = 'O\'Brien\\')";
    auto layout = fetchJSON(server.url("/services/data/v56.0/query?q=" + percentEncode(query, URLPosition::queryItem)));
    EXPECT_EQ(layout["records"][0]["ApiName"], "O'Brien\\.LogACall");
    EXPECT_EQ(layout["records"][0]["IconUrl"], server.baseURL() + "icons/log_a_call.png");
    EXPECT_EQ(
        fetch(server.url("/services/data/v56.0/query?q=SELECT+Id+FROM+PlatformAction")).value().response.statusCode(),
        400);
}

TEST_F(PlatformServerTest, RecordBrowsingRoutesAnswerObjectTypesAndPagedRecentRecordsOfTheDecodedType) {
    auto kobjects = fetchJSON(server.url("/services/data/v58.0/kobjects"));
    ASSERT_EQ(kobjects["kobjects"].size(), 5u);
    EXPECT_EQ(kobjects["kobjects"][0]["mruEnabled"], true);

    // The space has to be encoded in the path, and the records must name the type with the space
    // back in place. A pageSize of 2 cuts the list to two records; without one, three come back.
    const std::string object = "My Type__c";
    auto records = fetchJSON(server.url("/services/data/v58.0/ui-api/mru-list-records/" +
                                        percentEncode(object, URLPosition::pathSegment) + "?pageSize=2"));
    ASSERT_EQ(records["records"].size(), 2u);
    EXPECT_EQ(records["records"][1]["apiName"], object);
    EXPECT_EQ(fetchJSON(server.url("/services/data/v58.0/ui-api/mru-list-records/Account"))["records"].size(), 3u);

    // The mode is switched through a control route of the server itself and stays on for the
    // requests that follow, so the list that answered before now fails with an error list.
    EXPECT_EQ(fetch(server.url("/test/recordbrowsing/mode/serverError"), "PUT").value().response.statusCode(), 200);
    auto failed = fetch(server.url("/services/data/v58.0/kobjects")).value();
    EXPECT_EQ(failed.response.statusCode(), 500);
    EXPECT_EQ(platform::foundation::parseJSON(failed.body).value()[0]["errorCode"], "UNKNOWN_EXCEPTION");
}

TEST_F(PlatformServerTest, IconsAreServedAsBytesAndUnknownOnesAsHTMLNotFound) {
    auto icon = fetch(server.url("/icons/action.png"));
    ASSERT_TRUE(icon.isSuccess());
    // A PNG file begins with a byte that is not text, followed by the letters PNG, hence the
    // comparison from the second byte on.
    EXPECT_EQ(icon.value().body.substr(1, 3), "PNG");
    EXPECT_EQ(icon.value().response.value("Content-Type"), "image/png");
    // The second path decodes to one that leaves the icon folder for a gates file, and the third
    // names a hidden file. Both must be answered like an icon that does not exist.
    for (const auto* path : {"/icons/missing.png", "/icons/..%2FGates%2Fgates.json", "/icons/.hidden"}) {
        auto missing = fetch(server.url(path));
        EXPECT_EQ(missing.value().response.statusCode(), 404) << path;
        EXPECT_NE(missing.value().body.find("<html>"), std::string::npos);
    }
}

TEST_F(PlatformServerTest, ImageRoutesAnswerByPathAndRecordWhoAsked) {
    struct Case {
        const char* path;
        int status;
        bool png;
    };
    // Status and content vary independently: an error status may come with an image, and a 200
    // with a body that is none. A client therefore cannot judge one by the other.
    for (const auto& c : {Case{"/images/photo.png", 200, true}, Case{"/images/status/404", 404, true},
                          Case{"/images/status/503", 503, true}, Case{"/images/not-an-image.png", 200, false},
                          Case{"/images/missing.png", 404, false}, Case{"/images/.hidden", 404, false}}) {
        const auto answer = fetch(server.url(c.path)).value();
        EXPECT_EQ(answer.response.statusCode(), c.status) << c.path;
        EXPECT_EQ(answer.body.substr(1, 3) == "PNG", c.png) << c.path;
    }
    // Forgets the requests the table made, so that the log below holds exactly the two that
    // follow.
    server.clearRequests();
    // The second argument picks the host name in the URL, and the server notes it with the port as
    // the client sent it.
    URLRequest request(URL::fromString(server.url("/images/photo.png", "localhost")).value());
    request.setValue("TestClient/2.0", "User-Agent");
    request.setValue("sid=token", "Cookie");
    std::promise<void> done;
    // What comes back does not matter here; waiting for it makes sure the request has been logged
    // before the log is read.
    session->dataTask(request, [&](Result<Response>) { done.set_value(); });
    ASSERT_EQ(done.get_future().wait_for(10s), std::future_status::ready);
    fetch(server.url("/images/status/500"));
    const auto seen = server.imageRequests();
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].path, "/images/photo.png");
    EXPECT_EQ(seen[0].host, "localhost:" + std::to_string(server.port()));
    EXPECT_EQ(seen[0].userAgent, "TestClient/2.0");
    EXPECT_EQ(seen[0].cookie, "sid=token");
    EXPECT_EQ(seen[1].path, "/images/status/500");
    EXPECT_EQ(seen[1].cookie, std::nullopt);
}

TEST_F(PlatformServerTest, RecordsRequestsAndUploads) {
    fetch(server.url("/observability/upload?batch=1"), "POST", "payload-bytes");
    fetch(server.url("/test/echo"), "GET");
    const auto uploads = server.uploads();
    ASSERT_EQ(uploads.size(), 1u);
    EXPECT_EQ(uploads[0].method, "POST");
    EXPECT_EQ(uploads[0].queryValue("batch"), "1");
    EXPECT_EQ(uploads[0].body, "payload-bytes");
    EXPECT_TRUE(uploads[0].header("host").has_value());
    // An upload counts as a request too, so the upload and the echo make two, and clearing the log
    // empties both lists.
    EXPECT_EQ(server.requests().size(), 2u);
    EXPECT_EQ(server.requests("/test/echo").size(), 1u);
    server.clearRequests();
    EXPECT_TRUE(server.requests().empty());
    EXPECT_TRUE(server.uploads().empty());
}

TEST_F(PlatformServerTest, ALogThatKeepsNoRequestsStillCountsThemAndAnswers) {
    // Turning the log off affects only the kept requests: the upload is still stored and both
    // requests are still counted. After it is turned on again, the log holds just the new request
    // while the count goes on to 3.
    server.setKeepsRequests(false);
    ASSERT_TRUE(fetch(server.url("/test/echo"), "GET").isSuccess());
    ASSERT_TRUE(fetch(server.url("/observability/upload?batch=1"), "POST", "payload-bytes").isSuccess());
    EXPECT_TRUE(server.requests().empty());
    EXPECT_EQ(server.uploads().size(), 1u);
    EXPECT_EQ(server.requestCount(), 2u);
    server.setKeepsRequests(true);
    ASSERT_TRUE(fetch(server.url("/test/echo"), "GET").isSuccess());
    EXPECT_EQ(server.requests().size(), 1u);
    EXPECT_EQ(server.requestCount(), 3u);
    server.clearRequests();
    EXPECT_EQ(server.requestCount(), 0u);
}

TEST_F(PlatformServerTest, ALimitedLogKeepsTheLastRequestsAndCountsThemAll) {
    // An ASSERT that fails inside a lambda leaves only the lambda. The test is marked as failed
    // but runs on.
    const auto fetchNumber = [&](int number) {
        ASSERT_TRUE(fetch(server.url("/test/echo?n=" + std::to_string(number))).isSuccess());
    };
    const auto logged = [&] {
        std::vector<std::string> numbers;
        for (const auto& request : server.requests()) numbers.push_back(request.queryValue("n").value_or(""));
        return numbers;
    };
    // With a limit of 2, requests 1, 2 and 3 leave 2 and 3 in the log, and the count is still 3.
    server.setRequestLogLimit(2);
    for (int number = 1; number <= 3; ++number) fetchNumber(number);
    EXPECT_EQ(logged(), (std::vector<std::string>{"2", "3"}));
    EXPECT_EQ(server.requestCount(), 3u);
    // A lower limit cuts the log at once, without waiting for the next request. Removing the limit
    // brings nothing back: the log goes on from 3 with 4 and 5.
    server.setRequestLogLimit(1);
    EXPECT_EQ(logged(), (std::vector<std::string>{"3"}));
    server.setRequestLogLimit(std::nullopt);
    fetchNumber(4);
    fetchNumber(5);
    EXPECT_EQ(logged(), (std::vector<std::string>{"3", "4", "5"}));
}

TEST_F(PlatformServerTest, RecordRoutesAnswerSelectedFieldsAndApplyPatches) {
    server.putRecord("001%A", R"({"id":"001%A","apiName":"Account",
        "fields":{"Name":{"value":"Acme","displayValue":null},"Phone":{"value":"555","displayValue":null}}})");
    // The id has a percent sign, sent as %25. The server must decode the segment exactly once, or
    // it would look for a different id.
    const auto path = "/services/data/v58.0/ui-api/records/001%25A";
    struct Case {
        std::string method;
        std::string target;
        std::string body;
        int status;
        std::string answer;  // JSON text; empty for an error list
    };
    // The rows run in order against one stored record, so the reads of Acme come before the patch
    // that renames it. A field may be asked for with its type in front, an unknown field is left
    // out without an error, and a patch whose values are not under "fields" is refused with 400.
    const Case cases[] = {
        {"GET", path, "", 200,
         R"({"id":"001%A","apiName":"Account","fields":{"Name":{"value":"Acme","displayValue":null},)"
         R"("Phone":{"value":"555","displayValue":null}}})"},
        {"GET", std::string(path) + "?fields=Account.Name,Missing", "", 200,
         R"({"id":"001%A","apiName":"Account","fields":{"Name":{"value":"Acme","displayValue":null}}})"},
        {"GET", "/services/data/v58.0/ui-api/records/002", "", 404, ""},
        {"PATCH", path, R"({"Name":"Acme 2"})", 400, ""},
        {"PATCH", path, R"({"fields":{"Name":"Acme 2"}})", 200,
         R"({"id":"001%A","apiName":"Account","fields":{"Name":{"value":"Acme 2","displayValue":null},)"
         R"("Phone":{"value":"555","displayValue":null}}})"},
        {"PATCH", "/services/data/v58.0/ui-api/records/002", R"({"fields":{}})", 404, ""},
    };
    for (const auto& c : cases) {
        auto result = fetch(server.url(c.target), c.method, c.body);
        ASSERT_TRUE(result.isSuccess()) << c.method << " " << c.target;
        EXPECT_EQ(result.value().response.statusCode(), c.status) << c.method << " " << c.target;
        auto answer = platform::foundation::parseJSON(result.value().body).value();
        if (c.method == "PATCH" && c.status == 200) {
            // An edit stamps the record (its stamps are checked with the demo mode's priming list).
            EXPECT_TRUE(answer.contains("systemModstamp")) << answer;
            // The stamp's value cannot be known beforehand, so it is taken out and the rest of the
            // record compared whole.
            answer.erase("systemModstamp");
        }
        if (c.answer.empty()) {
            EXPECT_TRUE(answer.is_array() && answer[0].contains("errorCode")) << c.method << " " << c.target;
        } else {
            EXPECT_EQ(answer, platform::foundation::parseJSON(c.answer).value()) << c.method << " " << c.target;
        }
    }
    EXPECT_EQ(platform::foundation::parseJSON(server.storedRecord("001%A").value()).value()["fields"]["Name"]["value"],
              "Acme 2");
    // The log is searched by the path as it was sent, still encoded and without its query. The
    // four are the plain GET, the GET with fields, the refused patch and the accepted one; those
    // to 002 have another path.
    EXPECT_EQ(server.requests(path).size(), 4u);
    // A record has to be a JSON object, and anything else throws at the call instead of failing in
    // some later answer.
    EXPECT_THROW(server.putRecord("003", "[]"), std::invalid_argument);
    // In this mode the request fails before the edit is applied, so the stored name stays Acme 2.
    // The dropAnswer mode differs: it takes the edit and loses only the answer.
    server.setFailureMode(PlatformServer::FailureMode::internalServerError);
    EXPECT_EQ(fetch(server.url(path), "PATCH", R"({"fields":{"Name":"Acme 3"}})").value().response.statusCode(), 500);
    EXPECT_EQ(platform::foundation::parseJSON(server.storedRecord("001%A").value()).value()["fields"]["Name"]["value"],
              "Acme 2");
}

// The priming record set's records are answered by the record routes as the batch route answers them,
// without being put; an edit stores the record, a touch moves its stamp and a removal takes it away.
TEST_F(PlatformServerTest, RecordRoutesAnswerThePrimingSetsRecordsAndEditsStoreThem) {
    // The set has Account-1 to Account-3 and no Contacts, which is why Account-4 and Contact-1 are
    // both answered with 404 below.
    ASSERT_EQ(fetch(server.url("/test/priming/records"), "PUT", R"({"types":{"Account":3}})").value().response.statusCode(),
              200);
    const auto record = [&](const std::string& id) {
        return fetch(server.url("/services/data/v58.0/ui-api/records/" + id));
    };
    const auto batched = [&](const std::string& id) {
        return fetchJSON(server.url("/services/data/v58.0/ui-api/records/batch/" + id))["results"][0];
    };
    const auto json = [](const Result<Response>& answer) {
        return platform::foundation::parseJSON(answer.value().body).value();
    };

    ASSERT_EQ(record("Account-2").value().response.statusCode(), 200);
    EXPECT_EQ(json(record("Account-2")), batched("Account-2")["result"]);
    EXPECT_EQ(json(record("Account-2"))["fields"]["Name"]["value"], "Account 2");
    EXPECT_EQ(record("Account-4").value().response.statusCode(), 404);
    EXPECT_EQ(record("Contact-1").value().response.statusCode(), 404);

    const auto edited = fetch(server.url("/services/data/v58.0/ui-api/records/Account-2"), "PATCH",
                              R"({"fields":{"Phone":"(628) 555-0100"}})");
    ASSERT_EQ(edited.value().response.statusCode(), 200);
    EXPECT_EQ(json(record("Account-2"))["fields"]["Phone"]["value"], "(628) 555-0100");
    // An edit changes only the fields it names, so the generated name has to survive the change of
    // the phone.
    EXPECT_EQ(json(record("Account-2"))["fields"]["Name"]["value"], "Account 2");
    EXPECT_EQ(batched("Account-2")["result"], json(record("Account-2")));
    EXPECT_NE(server.storedRecord("Account-2").value().find("(628) 555-0100"), std::string::npos);

    const auto stampBefore = json(record("Account-3"))["systemModstamp"];
    ASSERT_EQ(fetch(server.url("/test/priming/records/Account-3/touch"), "POST").value().response.statusCode(), 200);
    // A touch stands for a change made elsewhere: the stamp moves without an edit, and the record
    // and batch routes must still agree on the result.
    EXPECT_NE(json(record("Account-3"))["systemModstamp"], stampBefore);
    EXPECT_EQ(json(record("Account-3")), batched("Account-3")["result"]);

    ASSERT_EQ(fetch(server.url("/test/priming/records/Account-1"), "DELETE").value().response.statusCode(), 200);
    EXPECT_EQ(record("Account-1").value().response.statusCode(), 404);
}

// An upload sent again with the idempotency key of one already taken changes nothing; the edits are kept in
// a log that a server started again over it applies, a line cut short by a killed process left out.
TEST_F(PlatformServerTest, RecordEditsApplyOncePerIdempotencyKeyAndOutliveTheServerInTheirLog) {
    const std::string record = R"({"id":"001","apiName":"Account","fields":{"Phone":{"value":"555","displayValue":null}}})";
    server.putRecord("001", record);
    char pattern[] = "/tmp/RecordEditLog.XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    const std::filesystem::path folder = pattern;
    const auto log = folder / "edits.jsonl";
    server.keepRecordEdits(log);
    // Sends one edit and returns the phone the server answers with, which is not always the phone
    // that was sent. Without a key, no Idempotency-Key header goes out.
    const auto patch = [&](const std::string& phone, std::optional<std::string> key) {
        URLRequest request(URL::fromString(server.url("/services/data/v58.0/ui-api/records/001")).value());
        request.setHTTPMethod("PATCH");
        request.setHTTPBody(R"({"fields":{"Phone":")" + phone + R"("}})");
        if (key) request.setValue(*key, "Idempotency-Key");
        std::promise<Result<Response>> promise;
        session->dataTask(request, [&](Result<Response> result) { promise.set_value(std::move(result)); });
        auto answer = promise.get_future().get();
        EXPECT_EQ(answer.value().response.statusCode(), 200);
        return platform::foundation::parseJSON(answer.value().body).value()["fields"]["Phone"]["value"];
    };
    // The last two members are the phone the answer must show and the number of edits the server
    // must hold after the row.
    struct Case {
        const char* what;
        std::string phone;
        std::optional<std::string> key;
        std::string answered;
        std::size_t edits;
    };
    // The rows build on each other. The third sends 999 under a key already taken: the answer is
    // still a 200, but with the phone 556 and no new edit. An edit without a key cannot be
    // recognised as a repeat, so it is always applied.
    const Case cases[] = {
        {"a first upload", "556", "DRAFT-1", "556", 1},
        {"the same upload again, its answer lost", "556", "DRAFT-1", "556", 1},
        {"a key taken, other fields", "999", "DRAFT-1", "556", 1},
        {"a new key", "557", "DRAFT-2", "557", 2},
        {"no key: always an edit", "558", std::nullopt, "558", 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(patch(c.phone, c.key), c.answered);
        EXPECT_EQ(server.recordEdits().size(), c.edits);
    }
    EXPECT_EQ(server.recordEdits()[0].key, "DRAFT-1");
    EXPECT_EQ(server.recordEdits()[0].fieldsJSON, R"({"Phone":"556"})");
    // The server is stopped before the test writes to its log, so the two never write to the file
    // at once.
    server.stop();

    // A process killed while it wrote left half a line; the next server reads the whole ones, takes no
    // taken key again, and appends on a line of its own.
    std::ofstream(log, std::ios::app) << R"({"key":"DRAFT-3","id":"001","fiel)";
    PlatformServer again;
    again.start();
    again.putRecord("001", record);
    // The log holds edits and not the record itself, so the record is put first. Reading the log
    // then takes the phone from 555 through 556 and 557 to 558; the half line adds no fourth edit.
    again.keepRecordEdits(log);
    EXPECT_EQ(again.recordEdits().size(), 3u);
    EXPECT_EQ(platform::foundation::parseJSON(again.storedRecord("001").value()).value()["fields"]["Phone"]["value"],
              "558");
    // The fixture's session was set up to trust the first server's authority, so a new session is
    // made with the authority of this one.
    auto restarted = URLSession::make([&] {
        URLSessionConfiguration configuration;
        configuration.extraTrustAnchorPEM = again.certificateAuthorityPEM();
        return configuration;
    }());
    session = restarted;
    URLRequest request(URL::fromString(again.url("/services/data/v58.0/ui-api/records/001")).value());
    request.setHTTPMethod("PATCH");
    request.setHTTPBody(R"({"fields":{"Phone":"000"}})");
    // This key was used before the restart, so the phone 000 is not applied. The server answers
    // 200 all the same, because a client that repeats an upload needs to hear that it was taken.
    request.setValue("DRAFT-2", "Idempotency-Key");
    std::promise<Result<Response>> promise;
    session->dataTask(request, [&](Result<Response> result) { promise.set_value(std::move(result)); });
    EXPECT_EQ(promise.get_future().get().value().response.statusCode(), 200);
    EXPECT_EQ(again.recordEdits().size(), 3u) << "the key was taken before the restart";
    request.setValue("DRAFT-4", "Idempotency-Key");
    // A promise can be filled only once, so the second request needs its own.
    std::promise<Result<Response>> second;
    session->dataTask(request, [&](Result<Response> result) { second.set_value(std::move(result)); });
    EXPECT_EQ(second.get_future().get().value().response.statusCode(), 200);
    again.stop();
    // This server is never started, as reading the log needs no network. Finding four edits proves
    // that DRAFT-4 was written on a new line; joined to the half line before it, it would have
    // been lost.
    PlatformServer third;
    third.putRecord("001", record);
    third.keepRecordEdits(log);
    ASSERT_EQ(third.recordEdits().size(), 4u);
    EXPECT_EQ(third.recordEdits().back().key, "DRAFT-4");
    std::filesystem::remove_all(folder);
}

// The server takes only edits whose record every answer that carries it can be read in: an edit nested
// deeper is refused, and so is such an edit in the log of a server that took it before; the record stays
// readable either way.
TEST_F(PlatformServerTest, AnEditNestedDeeperThanItsAnswersReadIsRefusedAndTheRecordStaysReadable) {
    server.putRecord("001",
                     R"({"id":"001","apiName":"Account","fields":{"Name":{"value":"Acme","displayValue":null}}})");
    const auto path = "/services/data/v58.0/ui-api/records/001";
    // A value `depth` arrays deep: 247 is the deepest the fixture worker's list answer holds (six levels
    // deeper than the record, whose value is three levels in), 248 one level too deep.
    const auto nested = [](std::size_t depth) { return nestedJSON(depth, "[", "]", "1"); };
    const auto fieldsOf = [&](std::size_t depth) { return R"({"Name":)" + nested(depth) + "}"; };
    char pattern[] = "/tmp/RecordEditDepth.XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    const std::filesystem::path folder = pattern;
    const auto log = folder / "edits.jsonl";
    // Writes the line straight into the file, since a server would refuse an edit this deep. It is
    // whole and well formed, so only its depth can be the reason for leaving it out.
    std::ofstream(log) << R"({"key":"DEEP","id":"001","fields":)" << fieldsOf(248) << R"(,"systemModstamp":null})"
                       << "\n";
    server.keepRecordEdits(log);
    EXPECT_TRUE(server.recordEdits().empty());
    // Checks on every call that the record can still be fetched and parsed, and then returns its
    // name.
    const auto name = [&] {
        const auto answer = fetch(server.url(path));
        EXPECT_EQ(answer.value().response.statusCode(), 200);
        return platform::foundation::parseJSON(answer.value().body).value()["fields"]["Name"]["value"];
    };
    EXPECT_EQ(name(), "Acme");

    const auto refused = fetch(server.url(path), "PATCH", R"({"fields":)" + fieldsOf(248) + "}");
    EXPECT_EQ(refused.value().response.statusCode(), 400);
    EXPECT_EQ(platform::foundation::parseJSON(refused.value().body).value()[0]["errorCode"], "JSON_PARSER_ERROR");
    EXPECT_EQ(name(), "Acme");
    // The batch answer wraps the record in further levels, so it is checked separately from the
    // record route.
    const auto batch = fetchJSON(server.url("/services/data/v58.0/ui-api/records/batch/001"));
    EXPECT_EQ(batch["results"][0]["result"]["fields"]["Name"]["value"], "Acme");
    EXPECT_TRUE(server.recordEdits().empty());

    // One level less is accepted, which puts the limit exactly between 247 and 248. The value must
    // then come back unchanged from both routes, and as the same text in the edit.
    const auto deepest = fetch(server.url(path), "PATCH", R"({"fields":)" + fieldsOf(247) + "}");
    EXPECT_EQ(deepest.value().response.statusCode(), 200);
    EXPECT_EQ(name(), platform::foundation::parseJSON(nested(247)).value());
    EXPECT_EQ(fetchJSON(server.url("/services/data/v58.0/ui-api/records/batch/001"))["results"][0]["result"]["fields"]
                  ["Name"]["value"],
              platform::foundation::parseJSON(nested(247)).value());
    ASSERT_EQ(server.recordEdits().size(), 1u);
    EXPECT_EQ(server.recordEdits()[0].fieldsJSON, fieldsOf(247));
    std::filesystem::remove_all(folder);
}

TEST_F(PlatformServerTest, RegisteredHandlersWinOverFixturesNewestFirst) {
    const std::string gates = "/services/data/v48.0/connect/gates";
    server.on("GET", gates, [](const RecordedRequest&) { return ServerResponse::json(R"({"first":true})"); });
    // Both handlers match the v48 path, and this one was registered later, so it wins and answers
    // 201. The first entry of matches is the whole matched path. Once the handlers are removed,
    // the fixture answers again.
    server.on("GET", std::regex(R"(/services/data/v4\d\.0/connect/gates)"), [](const RecordedRequest& request) {
        return ServerResponse::json(R"({"matched":")" + request.matches[0] + R"("})", 201);
    });
    auto answer = fetch(server.url(gates));
    EXPECT_EQ(answer.value().response.statusCode(), 201);
    EXPECT_EQ(answer.value().body, R"({"matched":")" + gates + R"("})");
    server.removeHandlers();
    EXPECT_TRUE(fetchJSON(server.url(gates)).contains("gates"));
}

TEST_F(PlatformServerTest, FailureModesAndDroppedConnections) {
    // A failure mode applies whatever the path, here an icon that would otherwise be served, and
    // lasts until another mode is set.
    server.setFailureMode(PlatformServer::FailureMode::internalServerError);
    EXPECT_EQ(fetch(server.url("/icons/action.png")).value().response.statusCode(), 500);
    server.setFailureMode(PlatformServer::FailureMode::unauthorized);
    EXPECT_EQ(fetch(server.url("/icons/action.png")).value().response.statusCode(), 401);
    server.setFailureMode(PlatformServer::FailureMode::dropConnection);
    EXPECT_TRUE(fetch(server.url("/icons/action.png")).isFailure());
    // A lost answer: the edit is taken, the client hears nothing of it.
    server.putRecord("001", R"({"id":"001","apiName":"Account","fields":{}})");
    server.setFailureMode(PlatformServer::FailureMode::dropAnswer);
    EXPECT_TRUE(fetch(server.url("/services/data/v58.0/ui-api/records/001"), "PATCH", R"({"fields":{"Name":"Kept"}})")
                    .isFailure());
    // The edit is counted although the client saw a failure. This is the case where a client has
    // to send its upload again under the same key.
    EXPECT_EQ(server.recordEdits().size(), 1u);
    server.setFailureMode(PlatformServer::FailureMode::none);
    // A handler can drop the connection for its own path alone. The icon fetched afterwards shows
    // that the server goes on answering others.
    server.on("GET", "/cut", [](const RecordedRequest&) { return ServerResponse::dropped(); });
    EXPECT_TRUE(fetch(server.url("/cut")).isFailure());
    EXPECT_TRUE(fetch(server.url("/icons/action.png")).isSuccess());
}

TEST_F(PlatformServerTest, HeldRequestsWaitUntilReleased) {
    server.holdRequests("/icons/action.png");
    std::promise<Result<Response>> promise;
    // Sent without waiting, because fetch would block on an answer that is being held back.
    session->dataTask(URLRequest(URL::fromString(server.url("/icons/action.png")).value()),
                      [&](Result<Response> result) { promise.set_value(std::move(result)); });
    // Waits until the server has the request in hand. Without this, the check below could pass
    // merely because the request had not arrived yet.
    ASSERT_TRUE(server.waitForHeldRequests(1));
    auto future = promise.get_future();
    EXPECT_EQ(future.wait_for(0s), std::future_status::timeout);
    server.releaseHeldRequests();
    ASSERT_EQ(future.wait_for(10s), std::future_status::ready);
    EXPECT_TRUE(future.get().isSuccess());
}

// The log tells when each request came and when its answer was ready: a held request has come and has no
// answer yet; once released, its answer is noted after its release.
TEST_F(PlatformServerTest, TheLogTellsWhenARequestCameAndWhenItsAnswerWasReady) {
    server.holdRequests("/icons/action.png");
    const auto before = std::chrono::steady_clock::now();
    std::promise<Result<Response>> promise;
    session->dataTask(URLRequest(URL::fromString(server.url("/icons/action.png")).value()),
                      [&](Result<Response> result) { promise.set_value(std::move(result)); });
    ASSERT_TRUE(server.waitForHeldRequests(1));
    // The returned entries are a copy taken now and do not change later, so the log has to be read
    // again after the release.
    auto held = server.requests("/icons/action.png");
    ASSERT_EQ(held.size(), 1u);
    EXPECT_GE(held[0].received, before);
    EXPECT_FALSE(held[0].answered.has_value());
    // Taken before the release, so an answer made ready by the release cannot have an earlier
    // time. The server notes its times on the same steady clock, which makes them comparable.
    const auto released = std::chrono::steady_clock::now();
    server.releaseHeldRequests();
    auto future = promise.get_future();
    ASSERT_EQ(future.wait_for(10s), std::future_status::ready);
    const auto answered = server.requests("/icons/action.png");
    ASSERT_EQ(answered.size(), 1u);
    ASSERT_TRUE(answered[0].answered.has_value());
    EXPECT_GE(*answered[0].answered, released);
    EXPECT_EQ(answered[0].received, held[0].received);
}

// Port and address go into the structure in network byte order, hence the two conversions.
sockaddr_in loopbackAddress(int port) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return address;
}

// Starts `count` connections to 127.0.0.1:`port` at once; returns how many the kernel completed within
// `limit`. A connection whose handshake was dropped by a full accept queue is retried only after a second.
int connectionsEstablished(int port, int count, std::chrono::milliseconds limit) {
    const auto address = loopbackAddress(port);
    std::vector<pollfd> pending;
    for (int index = 0; index < count; ++index) {
        // A non-blocking socket lets connect return before the handshake is done, so all the
        // connections are under way together. Blocking ones would come one by one and never fill
        // the accept queue.
        const int socket = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
        ::connect(socket, reinterpret_cast<const sockaddr*>(&address), sizeof address);
        pending.push_back(pollfd{socket, POLLOUT, 0});
    }
    int established = 0;
    const auto deadline = std::chrono::steady_clock::now() + limit;
    // The deadline is shared by the whole burst, not granted to each connection. Once it has
    // passed, the wait is held at 0, which still counts connections already complete; a negative
    // value would make poll wait without end.
    for (auto& entry : pending) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        // A refused connection also becomes writable but reports an error flag with it, so only
        // POLLOUT on its own counts as established.
        if (::poll(&entry, 1, static_cast<int>(std::max<std::int64_t>(0, left.count()))) == 1 && entry.revents == POLLOUT)
            ++established;
        ::close(entry.fd);
    }
    return established;
}

// Opens `count` connections to 127.0.0.1:`port` that send nothing.
std::vector<int> silentConnections(int port, int count) {
    // These sockets block, so each connection is complete when connect returns. The caller has to
    // close them.
    const auto address = loopbackAddress(port);
    std::vector<int> sockets;
    for (int index = 0; index < count; ++index) {
        const int socket = ::socket(AF_INET, SOCK_STREAM, 0);
        EXPECT_EQ(::connect(socket, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
        sockets.push_back(socket);
    }
    return sockets;
}

// Whether the server has closed the connection (or sent something on it).
bool closedByServer(int socket) {
    pollfd entry{socket, POLLIN, 0};
    // Returns at once without reading anything. A closed connection counts as readable, so it
    // shows up here just like one with data waiting.
    return ::poll(&entry, 1, 0) == 1;
}

// Each connection that never begins its TLS handshake holds what serves it until the server's read
// timeout: a client that comes after a hundred of them is answered while they are all still open.
TEST_F(PlatformServerTest, SilentConnectionsKeepNoClientWaiting) {
    // The sockets are looked at only after both fetches are answered. If the server had first
    // needed to time out silent connections to free what serves them, some would be closed by then
    // and the count would not be 0.
    const auto silent = silentConnections(server.port(), 100);
    EXPECT_TRUE(fetch(server.url("/test/echo")).isSuccess());
    EXPECT_TRUE(fetch(server.url("/test/echo")).isSuccess());
    int closed = 0;
    for (const int socket : silent) {
        closed += closedByServer(socket) ? 1 : 0;
        ::close(socket);
    }
    EXPECT_EQ(closed, 0) << "the client was answered only once silent connections timed out";
}

TEST_F(PlatformServerTest, ABurstOfConnectionsIsAcceptedWithoutAHandshakeRetry) {
    // The limit of 800 ms lies below the one second after which a dropped handshake is retried, so
    // a connection that needed a retry cannot be counted in time.
    EXPECT_EQ(connectionsEstablished(server.port(), 300, 800ms), 300);
    EXPECT_TRUE(fetch(server.url("/")).isSuccess());
}

}  // namespace
}  // namespace testsupport
