/*
 * Sets a platform server up for a demo run: starts it, loads it with a record set of the demo
 * types and registers handlers that answer record browsing, quick actions and one image.
 * startDemoMode drives the helpers in order, from the server switches to the handlers. Answers are
 * built per request from the server's stored records or from fixture templates, so an edited
 * record shows its edited fields in the recent list. Record ids tie the parts together: the
 * browsing handler finds its records under the ids demoRecordId builds.
 */
#include "TestSupport/PlatformServer/DemoMode.h"

#include "Platform/Foundation/JSON.h"
#include "TestSupport/PlatformServer/Routes/FixtureRoutes.h"
#include "TestSupport/PlatformServer/WebRuntimeApp.h"
#include "TestSupport/Worker/WorkerFixture.h"

#include <algorithm>
#include <regex>
#include <stdexcept>

namespace testsupport {

namespace {

using platform::foundation::JSON;
using platform::foundation::parseJSONOrThrow;

// The module the generated modules hang from: the fixture page's preload module.
constexpr const char* kPageModule = "c/page";
constexpr int kModulesPerBundle = 10;

// With recordsPerType 200 the body asks for Account, Contact and Opportunity at 200 records each,
// 50 to a page. The request is routed in process, past the access token check, so it succeeds
// although tokens are already required. A status other than 200 ends the set-up with an exception
// that carries the answer's body.
void setRecordSet(PlatformServer& server, long recordsPerType) {
    JSON types = JSON::object();
    for (const char* type : kDemoRecordTypes) types[type] = recordsPerType;
    RecordedRequest request;
    request.method = "PUT";
    request.path = "/test/priming/records";
    request.body = JSON{{"types", std::move(types)}, {"pageSize", kDemoPageSize}}.dump();
    const auto answer = server.answerDirectly(std::move(request));
    if (answer.status != 200) throw std::runtime_error("the demo record set was not taken: " + answer.body);
}

// Whatever is neither Account nor Contact gets "006"; with the types of kDemoRecordTypes that is
// Opportunity alone.
std::string keyPrefixOf(const std::string& type) {
    if (type == "Account") return "001";
    if (type == "Contact") return "003";
    return "006";
}

// The object types and recently viewed records of the record browsing screens, from the record set.
void serveRecordBrowsing(PlatformServer& server, long recordsPerType) {
    server.on("GET", "/services/data/v58.0/kobjects", [](const RecordedRequest&) {
        JSON types = JSON::array();
        for (const std::string type : kDemoRecordTypes) {
            // A final "y" becomes "ies": Opportunity gives Opportunities, while Account gives
            // Accounts.
            const auto plural = type.ends_with("y") ? type.substr(0, type.size() - 1) + "ies" : type + "s";
            types.push_back({{"name", type}, {"label", type}, {"labelPlural", plural}, {"layoutable", true},
                             {"mruEnabled", true}, {"keyPrefix", keyPrefixOf(type)}});
        }
        return ServerResponse::json(JSON{{"encoding", "UTF-8"}, {"kobjects", std::move(types)}}.dump());
    });
    // The handler keeps a reference to the server that stores it, and reads records at request
    // time rather than at registration.
    server.on("GET", std::regex(R"(/services/data/v58\.0/ui-api/mru-list-records/(\w+))"),
              [&server, recordsPerType](const RecordedRequest& request) {
                  const auto type = request.decodedMatch(1);
                  long count = std::min(recordsPerType, kDemoRecentRecords);
                  if (const auto size = request.queryValue("pageSize")) {
                      // The page size can only lower the count. With 200 records, pageSize=4 lists
                      // 4, pageSize=50 still lists 10, and -3 lists none. Text that is no number
                      // makes std::stol throw, which leaves the count at 10.
                      try {
                          count = std::min(count, std::max(0L, std::stol(*size)));
                      } catch (const std::exception&) {
                      }
                  }
                  JSON records = JSON::array();
                  for (long index = 1; index <= count; ++index) {
                      const auto stored = server.storedRecord(demoRecordId(type, index));
                      const auto record = stored ? platform::foundation::parseJSON(*stored) : std::nullopt;
                      // An id without a stored record is passed over, so the list can be shorter
                      // than count.
                      if (!record) continue;
                      JSON fields = (*record)["fields"];
                      // The id stands beside "fields" in the stored record, so it is added to this
                      // copy as a field of its own; the stored record stays unchanged.
                      fields["Id"] = {{"value", (*record)["id"]}, {"displayValue", nullptr}};
                      records.push_back({{"apiName", type}, {"id", (*record)["id"]}, {"fields", std::move(fields)}});
                  }
                  return ServerResponse::json(JSON{{"records", std::move(records)}}.dump());
              });
}

// The record's own quick actions beside the fixture's: its view page (through which the offline records
// are primed, as an administrator sets them up) and its edit page (the drafts list's "resolve").
void serveRecordQuickActions(PlatformServer& server) {
    const auto folder = server.fixturesFolder() / "QuickActions";
    server.on("GET", std::regex(R"(/services/data/v\d+\.\d+/kobjects/(\w+)/quickActions)"),
              [folder](const RecordedRequest& request) {
                  const auto object = request.decodedMatch(1);
                  auto answer = parseJSONOrThrow(loadJSONTemplate(
                      folder / "kobjectQuickActions.json", {{"object", object}, {"baseURL", baseURLOf(request)}}));
                  // The template's top level must be an array, since the two actions are appended
                  // to it. For Account they are named Account.view and Account.edit.
                  answer.push_back({{"label", "View"}, {"name", object + ".view"}, {"type", "VelmoraWebComponent"}});
                  answer.push_back({{"label", "Edit"}, {"name", object + ".edit"}, {"type", "VelmoraWebComponent"}});
                  return ServerResponse::json(answer.dump());
              });
    const auto fixture = folder / "platformActions.json";
    // Handlers come before the fixture routes, so this one answers every GET query on that path,
    // including those about other objects, which get an empty result.
    server.on("GET", std::regex(R"(/services/data/v\d+\.\d+/query/?)"), [fixture](const RecordedRequest& request) {
        const auto query = request.queryValue("q").value_or("");
        // Built on first use and never destroyed, so a handler still running while the program
        // exits does not meet a destroyed regex.
        static const auto& kSource = *new std::regex(R"(SourceEntity\s*=\s*'(\w+)')", std::regex::icase);
        std::smatch match;
        // A query holding "PlatformAction" and "SourceEntity = 'Contact'" yields Contact. The
        // regex ignores letter case; the search for "PlatformAction" does not.
        if (query.find("PlatformAction") == std::string::npos || !std::regex_search(query, match, kSource)) {
            return ServerResponse::json(R"({"totalSize":0,"done":true,"records":[]})");
        }
        const std::string object = match[1].str();
        auto answer =
            parseJSONOrThrow(loadJSONTemplate(fixture, {{"object", object}, {"baseURL", baseURLOf(request)}}));
        answer["records"].push_back({{"ActionListContext", "Record"}, {"ApiName", object + ".view"},
                                     {"Id", "0JV000000000099"}, {"Label", "View"},
                                     {"Subtype", "VelmoraWebComponent"}, {"Type", "QuickAction"}});
        // Counted again after the append, because the template's own total does not include the
        // added action.
        answer["totalSize"] = answer["records"].size();
        return ServerResponse::json(answer.dump());
    });
}

// The picture the fixture page holds to show its image rewrite: the user's avatar.
void serveFixtureImage(PlatformServer& server) {
    // Read once here and kept in the handler, so a missing file shows at start and not at the
    // first request. The string carries the raw PNG bytes.
    const auto avatar = readFixture(server.fixturesFolder() / "Icons" / "avatar.png");
    server.on("GET", "/fixture/image.png",
              [avatar](const RecordedRequest&) { return ServerResponse::text(avatar, 200, "image/png"); });
}

}  // namespace

// Contact and 7 give "Contact-7".
std::string demoRecordId(const std::string& type, long index) { return type + "-" + std::to_string(index); }

// The keep-alive switch must come before start(), which reads it once. The record set is in place
// before the edit log is applied, so kept edits land on the records of this run. The handlers are
// registered last, when the server already listens: a request that arrives earlier is answered by
// the fixture routes.
void startDemoMode(PlatformServer& server, long recordsPerType, const std::optional<std::filesystem::path>& editLog) {
    server.keepConnectionsAlive();
    server.requireAccessTokens(true);
    server.setRequestLogLimit(kDemoRequestLogLimit);
    server.start();
    serveWebRuntimeApp(server, WebRuntimeApp::generated(WorkerFixture::load().withRecordPage().app(), kPageModule,
                                                        kDemoGeneratedModules, kModulesPerBundle));
    setRecordSet(server, recordsPerType);
    if (editLog) server.keepRecordEdits(*editLog);
    serveRecordBrowsing(server, recordsPerType);
    serveRecordQuickActions(server);
    serveFixtureImage(server);
}

}  // namespace testsupport
