// The platform server's demo mode answers the requests a host run makes (the application download, the
// priming list and batches, record GETs, metadata, layouts and quick actions) from the worker fixture
// application and the generated record set; a preferred port is bound again after a stop.
#include "TestSupport/PlatformServer/DemoMode.h"

#include "Platform/Foundation/JSON.h"
#include "Platform/Foundation/URL.h"
#include "Platform/Foundation/URLRequest.h"
#include "Platform/Net/URLSession.h"
#include "TestSupport/PlatformServer/TestUser.h"
#include "TestSupport/PlatformServer/WebRuntimeApp.h"

#include <gtest/gtest.h>

#include <fstream>

#include <filesystem>
#include <future>

#include <stdlib.h>

namespace testsupport {
namespace {

using platform::foundation::Result;
using platform::net::Response;
using namespace std::chrono_literals;

// Sixty of each type is more than the 50 records of one priming page, so the first page ends among
// the Accounts and must hand out a relay token. Ids run from 1 to 60, which makes Opportunity-61
// and Contact-61 the first that answer 404.
constexpr long kRecords = 60;

// Turns the session's callback into a blocking call: the handler fills the promise and the caller
// waits on its future. A failed transfer comes back as a failed Result; only silence for ten
// seconds throws, so a lost answer ends the test instead of hanging it.
Result<Response> send(platform::net::URLSession& session, platform::foundation::URLRequest request) {
    std::promise<Result<Response>> promise;
    session.dataTask(request, [&](Result<Response> result) { promise.set_value(std::move(result)); });
    auto future = promise.get_future();
    if (future.wait_for(10s) != std::future_status::ready) throw std::runtime_error("no answer within 10 s");
    return future.get();
}

// Sends a GET. An empty token leaves the Authorization header out altogether, which the 401 check
// in the first test relies on. The url must parse, since its value is taken unchecked.
Result<Response> fetch(platform::net::URLSession& session, const std::string& url, const std::string& token = {}) {
    platform::foundation::URLRequest request(platform::foundation::URL::fromString(url).value());
    if (!token.empty()) request.setValue("Bearer " + token, "Authorization");
    return send(session, std::move(request));
}

// The test user's access token from the server's password grant.
std::string signIn(platform::net::URLSession& session, const PlatformServer& server) {
    platform::foundation::URLRequest request(platform::foundation::URL::fromString(server.url("/services/oauth2/token")).value());
    request.setHTTPMethod("POST");
    request.setValue("application/x-www-form-urlencoded", "Content-Type");
    // The name and password go into the form as they are, without escaping, so they must stay free
    // of characters such as & or % that a form gives a meaning.
    std::string form = "grant_type=password";
    form.append("&username=").append(testuser::kUserName);
    form.append("&password=").append(testuser::kPassword);
    request.setHTTPBody(form);
    auto answer = send(session, std::move(request));
    const auto grant = platform::foundation::parseJSON(answer.value().body);
    // An answer that does not parse, or has no access_token, gives an empty string. Callers that
    // need a signed-in session should check for it, because fetch would then send its requests
    // with no Authorization header.
    return grant ? grant->value("access_token", "") : "";
}

TEST(DemoModeTest, AnswersTheRequestsOfAHostRun) {
    PlatformServer server;
    startDemoMode(server, kRecords);
    platform::net::URLSessionConfiguration configuration;
    configuration.extraTrustAnchorPEM = server.certificateAuthorityPEM();
    auto session = platform::net::URLSession::make(configuration);
    // A specifier such as gen/m0 has a slash of its own, so it goes through the fixture
    // application's encoder before it is placed in the module path.
    const auto modulePath = [](const std::string& specifier) {
        return "/vwr/v58.0/m/" + WebRuntimeApp::encodeSpecifier(specifier) + "/1";
    };

    // Both text lists are matched as plain substrings of the body, not as parsed JSON, so the
    // quotes and the key order in them count. The closing quote matters too: "Account-1" in quotes
    // is not satisfied by Account-10.
    struct Case {
        std::string path;
        int status;
        std::vector<std::string> contains;
        std::vector<std::string> lacks;
    };
    // The rows sit on both sides of each limit. Module gen/m49 answers and gen/m50 does not;
    // Opportunity-60 is in the batch while Opportunity-61 is a 404 entry inside a batch that
    // itself answers 200; Contact-61, asked for alone, is a 404 of the whole answer.
    const std::vector<Case> cases{
        {WebRuntimeApp::kManifestPath, 200, {"\"c/page\"", "c/recordWorker"}, {}},
        {modulePath("gen/m0"), 200, {"gen/m0"}, {}},
        {modulePath("gen/m49"), 200, {"gen/m49"}, {}},
        {modulePath("gen/m50"), 404, {}, {}},
        // The first page: 50 records, Accounts first, and a token for the next.
        {"/services/data/v56.0/connect/packlet/priming-records", 200,
         {"\"Account-1\"", "\"Account-50\"", "\"relayToken\":\"page=1"}, {"Account-51", "Contact-1\""}},
        {"/services/data/v58.0/ui-api/records/batch/Account-60,Contact-1,Opportunity-60,Opportunity-61", 200,
         {"\"Account 60\"", "\"Contact 1\"", "\"Opportunity 60\"", "\"statusCode\":404"}, {}},
        {"/services/data/v58.0/ui-api/records/Opportunity-7", 200,
         {"\"Opportunity 7\"", "\"Subtitle 7\"", "\"Phone\":{\"displayValue\":null,\"value\":\"(415) 555-0007\"}",
          "\"StageName\":{\"displayValue\":null,\"value\":\"Needs Analysis\"}"}, {}},
        {"/services/data/v58.0/ui-api/records/Contact-61", 404, {}, {}},
        {"/services/data/v50.0/kobjects", 200, {}, {}},
        // The record browsing screens see the record set the offline home primes.
        {"/services/data/v58.0/kobjects", 200,
         {"\"name\":\"Account\"", "\"name\":\"Contact\"", "\"labelPlural\":\"Opportunities\""}, {"Gadget"}},
        {"/services/data/v58.0/ui-api/mru-list-records/Contact?pageSize=3", 200,
         {"\"Contact-1\"", "\"Contact 3\"", "\"Id\":{\"displayValue\":null,\"value\":\"Contact-2\"}"},
         {"Contact-4", "Edge"}},
        {"/services/data/v58.0/kobjects/Account/quickActions", 200,
         {"\"name\":\"Account.view\"", "\"name\":\"Account.edit\"", "\"Account.LogACall\""}, {}},
        // The record page's layout: the name, the phone and the type's picklist can be edited.
        {"/services/data/v58.0/ui-api/layout/Contact", 200,
         {"\"apiName\":\"Phone\"", "\"apiName\":\"LeadSource\"", "\"value\":\"Trade Show\"",
          "{\"apiName\":\"Subtitle\",\"editable\":false"}, {}},
        {"/fixture/image.png", 200, {"PNG"}, {}},
        // The type icons the offline screens show, as the themes name them.
        {"/icons/account_16.png", 200, {"PNG"}, {}},
        {"/icons/contact_60.png", 200, {"PNG"}, {}},
        {"/icons/opportunity_32.png", 200, {"PNG"}, {}},
    };
    const auto token = signIn(*session, server);
    ASSERT_FALSE(token.empty());
    // The table asks for this same path with the token and expects 200, so the 401 here can only
    // come from the missing token.
    EXPECT_EQ(fetch(*session, server.url("/services/data/v50.0/kobjects")).value().response.statusCode(), 401);
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.path);
        auto result = fetch(*session, server.url(testCase.path), token);
        ASSERT_TRUE(result.isSuccess());
        EXPECT_EQ(result.value().response.statusCode(), testCase.status);
        for (const auto& text : testCase.contains) EXPECT_NE(result.value().body.find(text), std::string::npos) << text;
        for (const auto& text : testCase.lacks) EXPECT_EQ(result.value().body.find(text), std::string::npos) << text;
    }

    // The answers a sync makes by the thousand go uncompressed, though the client offers every encoding.
    for (const auto* path : {"/services/data/v58.0/ui-api/records/Account-3", "/services/data/v58.0/ui-api/records/batch/Account-3",
                             "/services/data/v56.0/connect/packlet/priming-records"}) {
        // The lookup gives nullopt when the header is absent, which is how an uncompressed answer
        // shows.
        const auto answer = fetch(*session, server.url(path), token);
        ASSERT_TRUE(answer.isSuccess()) << path;
        EXPECT_EQ(answer.value().response.value("Content-Encoding"), std::nullopt) << path;
    }

    // A record GET answers the record as the batch did, its stamp with it (the primer names records by it).
    const auto batch = platform::foundation::parseJSON(
        fetch(*session, server.url("/services/data/v58.0/ui-api/records/batch/Contact-9"), token).value().body);
    // Both answers are fetched with no edit between them, so their stamps have to be equal.
    const auto single = platform::foundation::parseJSON(
        fetch(*session, server.url("/services/data/v58.0/ui-api/records/Contact-9"), token).value().body);
    ASSERT_TRUE(batch && single);
    const auto& batchRecord = (*batch)["results"][0]["result"];
    // The batch record must have a stamp before the two are compared; a single record without one
    // reads as an empty string and then fails the comparison.
    ASSERT_TRUE(batchRecord.contains("systemModstamp"));
    EXPECT_EQ(single->value("systemModstamp", ""), batchRecord["systemModstamp"].get<std::string>());
}

// An edit the demo server took reaches its record answers (the batch the primer asks too), and a demo
// server started again over the same edit log serves it still.
TEST(DemoModeTest, AnEditReachesEveryRecordAnswerAndOutlivesTheServerInItsLog) {
    // mkdtemp writes the folder's name over the X characters, so the pattern has to be a writable
    // array. A new folder for each run means no edits of an earlier run are read.
    char pattern[] = "/tmp/DemoEdits.XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    const std::filesystem::path folder = pattern;
    const auto log = folder / "record-edits.jsonl";
    // A batch answer wraps the record in results[0].result, while the record route and
    // storedRecord give the record itself; the flag picks between the two shapes.
    const auto phoneOf = [](const std::string& body, bool batch) {
        const auto json = platform::foundation::parseJSON(body).value();
        const auto& record = batch ? json["results"][0]["result"] : json;
        return record["fields"]["Phone"]["value"].get<std::string>();
    };
    {
        // The block ends this server and its session before the next server opens the same log, so
        // whatever the second one knows of the edit came from the file.
        PlatformServer server;
        startDemoMode(server, 5, log);
        platform::net::URLSessionConfiguration configuration;
        configuration.extraTrustAnchorPEM = server.certificateAuthorityPEM();
        auto session = platform::net::URLSession::make(configuration);
        const auto token = signIn(*session, server);
        platform::foundation::URLRequest patch(
            platform::foundation::URL::fromString(server.url("/services/data/v58.0/ui-api/records/Account-2")).value());
        patch.setHTTPMethod("PATCH");
        patch.setValue("Bearer " + token, "Authorization");
        patch.setValue("DRAFT-A", "Idempotency-Key");
        // An edit gives the bare value; the server puts it under the field's "value" entry, where
        // phoneOf reads it.
        patch.setHTTPBody(R"({"fields":{"Phone":"(628) 555-1234"}})");
        ASSERT_EQ(send(*session, patch).value().response.statusCode(), 200);
        EXPECT_EQ(phoneOf(fetch(*session, server.url("/services/data/v58.0/ui-api/records/batch/Account-2"), token)
                              .value()
                              .body,
                          true),
                  "(628) 555-1234");
        // The neighbour keeps its generated phone, whose last digits are the record's number: 3
        // gives (415) 555-0003. The edit must not spill over to other records.
        EXPECT_EQ(phoneOf(fetch(*session, server.url("/services/data/v58.0/ui-api/records/batch/Account-3"), token)
                              .value()
                              .body,
                          true),
                  "(415) 555-0003");
    }
    PlatformServer again;
    startDemoMode(again, 5, log);
    // The edit was logged once and is read once, with its idempotency key. No session is needed
    // here, as the server is asked directly.
    ASSERT_EQ(again.recordEdits().size(), 1u);
    EXPECT_EQ(again.recordEdits()[0].key, "DRAFT-A");
    EXPECT_EQ(phoneOf(again.storedRecord("Account-2").value(), false), "(628) 555-1234");
    std::filesystem::remove_all(folder);
}

// A log kept from before stamps were written, with lines that hold no edit among its edits: the server
// starts, applies the edits and moves their records' stamps.
TEST(DemoModeTest, AnOlderEditLogAndLinesWithoutAnEditAreReadWithoutFailing) {
    char pattern[] = "/tmp/DemoOldEdits.XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    const std::filesystem::path folder = pattern;
    const auto log = folder / "record-edits.jsonl";
    // Only the first line is an edit. The others lack an id, lack fields, have fields that are no
    // object, are an array, or break off in the middle. The stream is a temporary, so the file is
    // written and closed by the end of this statement, before the server reads it.
    std::ofstream(log) << R"({"fields":{"Phone":"(628) 555-7696"},"id":"Account-1","key":"DRAFT-old-1"})" "\n"
                       << R"({"fields":{"Phone":"(628) 555-0000"}})" "\n"
                       << R"({"id":"Account-2"})" "\n"
                       << R"({"id":"Account-2","fields":"Phone"})" "\n"
                       << R"([1,2])" "\n"
                       << R"({"id":"Account-3","fi)";
    PlatformServer server;
    startDemoMode(server, 5, log);
    ASSERT_EQ(server.recordEdits().size(), 1u);
    EXPECT_EQ(server.recordEdits()[0].key, "DRAFT-old-1");
    const auto record = platform::foundation::parseJSON(server.storedRecord("Account-1").value()).value();
    EXPECT_EQ(record["fields"]["Phone"]["value"], "(628) 555-7696");
    // A second server without a log supplies the generated stamp to compare with. The log's edit
    // has no stamp of its own, so the first server had to move the record past the generated one
    // by itself.
    PlatformServer unedited;
    startDemoMode(unedited, 5, std::nullopt);
    const auto before = platform::foundation::parseJSON(unedited.storedRecord("Account-1").value()).value();
    EXPECT_GT(record["systemModstamp"].get<std::string>(), before["systemModstamp"].get<std::string>());
    std::filesystem::remove_all(folder);
}

// The stamps one record carries: in the priming list, the batch answer and the record answer, which a
// client must see agree.
struct RecordStamps {
    // Stays empty when the record is not on the first priming page, the only page stampsOf reads.
    std::string listed;
    std::string batch;
    std::string single;
};

// Asks the three routes one after the other, so no edit or touch may run at the same time or the
// stamps could differ for that reason alone.
RecordStamps stampsOf(platform::net::URLSession& session, const PlatformServer& server, const std::string& token,
                      const std::string& id) {
    const auto json = [&](const std::string& path) {
        return platform::foundation::parseJSON(fetch(session, server.url(path), token).value().body).value();
    };
    RecordStamps stamps;
    const auto page = json("/services/data/v56.0/connect/packlet/priming-records");
    // The list groups its records by type and holds each group's records under "primed", so every
    // group is searched for the id.
    for (const auto& [type, groups] : page["primingRecords"].items()) {
        for (const auto& record : groups["primed"])
            if (record["id"] == id) stamps.listed = record["systemModstamp"].get<std::string>();
    }
    stamps.batch = json("/services/data/v58.0/ui-api/records/batch/" + id)["results"][0]["result"]["systemModstamp"];
    stamps.single = json("/services/data/v58.0/ui-api/records/" + id)["systemModstamp"];
    return stamps;
}

// A demo server over an edit log, and a session signed in to it.
struct DemoClient {
    // The order matters: the server has to run before it can be asked, the session needs the
    // server's authority to trust it, and signIn needs both.
    explicit DemoClient(const std::filesystem::path& editLog) {
        startDemoMode(server, 5, editLog);
        platform::net::URLSessionConfiguration configuration;
        configuration.extraTrustAnchorPEM = server.certificateAuthorityPEM();
        session = platform::net::URLSession::make(configuration);
        token = signIn(*session, server);
    }
    RecordStamps stamps(const std::string& id) { return stampsOf(*session, server, token, id); }
    Result<Response> send(const std::string& method, const std::string& path, const std::string& body = {}) {
        platform::foundation::URLRequest request(platform::foundation::URL::fromString(server.url(path)).value());
        request.setHTTPMethod(method);
        request.setValue("Bearer " + token, "Authorization");
        if (!body.empty()) request.setHTTPBody(body);
        // The qualification is needed because the member of the same name hides the free function.
        return testsupport::send(*session, std::move(request));
    }

    // Declared before the session so that it is destroyed after it; members go in reverse order.
    PlatformServer server;
    std::shared_ptr<platform::net::URLSession> session;
    std::string token;
};

// Every edit moves the record's stamp on, as the platform does, in the priming list and in every record
// answer; the stamp outlives the server in its edit log; a touch moves an edited record's stamp too.
TEST(DemoModeTest, AnEditMovesTheRecordsStampEverywhereAndTheStampOutlivesTheServer) {
    char pattern[] = "/tmp/DemoStamps.XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    const std::filesystem::path folder = pattern;
    const auto log = folder / "record-edits.jsonl";
    const auto expectAgreeing = [](const RecordStamps& stamps) {
        EXPECT_FALSE(stamps.listed.empty());
        EXPECT_EQ(stamps.batch, stamps.listed);
        EXPECT_EQ(stamps.single, stamps.listed);
    };
    std::string lastStamp;
    {
        DemoClient client(log);
        const auto untouched = client.stamps("Account-3");
        auto before = client.stamps("Account-2");
        expectAgreeing(before);
        // Two edits in a row show that the stamp moves on from an already edited one too, not just
        // from the generated one.
        for (const std::string phone : {"(628) 555-0001", "(628) 555-0002"}) {
            SCOPED_TRACE(phone);
            const auto answer = client.send("PATCH", "/services/data/v58.0/ui-api/records/Account-2",
                                            R"({"fields":{"Phone":")" + phone + R"("}})");
            ASSERT_EQ(answer.value().response.statusCode(), 200);
            const auto after = client.stamps("Account-2");
            expectAgreeing(after);
            EXPECT_GT(after.listed, before.listed);  // the form's texts order as their times
            EXPECT_EQ(platform::foundation::parseJSON(answer.value().body).value()["systemModstamp"], after.listed);
            before = after;
        }
        const auto other = client.stamps("Account-3");
        EXPECT_EQ(other.listed, untouched.listed);
        EXPECT_EQ(other.single, untouched.single);
        lastStamp = before.listed;
    }
    DemoClient again(log);
    const auto restarted = again.stamps("Account-2");
    expectAgreeing(restarted);
    // The stamp must be the same, not merely later: a server that stamped the edit anew while
    // reading the log would make clients fetch an unchanged record again.
    EXPECT_EQ(restarted.listed, lastStamp);
    ASSERT_EQ(again.send("POST", "/test/priming/records/Account-2/touch").value().response.statusCode(), 200);
    const auto touched = again.stamps("Account-2");
    expectAgreeing(touched);
    EXPECT_GT(touched.listed, lastStamp);
    std::filesystem::remove_all(folder);
}

// The first server only finds a port that is free; stopping it releases the port for the second.
// That one is still running when the third asks for the same port, so the third has to settle for
// another instead of failing to start.
TEST(DemoModeTest, APreferredPortIsBoundAgainAndATakenOneFallsBackToAFreePort) {
    PlatformServer first;
    first.start();
    const int port = first.port();
    first.stop();

    PlatformServer again;
    again.setPreferredPort(port);
    again.start();
    EXPECT_EQ(again.port(), port);

    PlatformServer other;
    other.setPreferredPort(port);
    other.start();
    EXPECT_NE(other.port(), port);
}

}  // namespace
}  // namespace testsupport
