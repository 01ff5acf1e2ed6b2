/*
 * Plays two sources of layouts. A static resource is looked up by name with a query, then its body
 * is fetched by the id found; a delivery channel leads to its contents, and a content to its
 * mobile rendition. JSON index files in the Layouts folder tie these names and ids to the body
 * files. The failure mode sits in one shared ModeSwitch that handlers read while answering, so a
 * switch affects later requests without registering routes again.
 */
#include "TestSupport/PlatformServer/Routes/FixtureRoutes.h"
#include "TestSupport/PlatformServer/Routes/ModeSwitch.h"

#include "Platform/Foundation/JSON.h"

#include <memory>
#include <regex>
#include <set>
#include <stdexcept>

namespace testsupport {

namespace {

using platform::foundation::JSON;

// The noLandingPage mode drops contents whose fully qualified type equals this text.
constexpr const char* kLandingPageType = "experience__qvapLandingPage";

// The failure modes of the layout routes: normal; noChannels (empty channel list); noLandingPage (no
// channel holds a landing page); errorPage and expiredSession (static-resource bodies and renditions
// answer 200 with an HTML error page, or with the platform's expired-session error list).
const std::set<std::string> kLayoutModes{"normal", "noChannels", "noLandingPage", "errorPage", "expiredSession"};

// For index files that the handlers search: unlike loadJSONTemplate it replaces no placeholders
// and returns the parsed value instead of text.
JSON readJSON(const std::filesystem::path& file) {
    auto json = platform::foundation::parseJSON(readFixture(file));
    if (!json) throw std::runtime_error("fixture is not JSON: " + file.string());
    return *json;
}

// The name compared with Name in a static-resource query, backslash escapes undone.
std::optional<std::string> staticResourceName(const std::string& query) {
    // Built on the first call and deliberately never destroyed, so no destructor runs at exit
    // while a thread may still use it. The group takes a backslash together with the character
    // after it, so an escaped quote doesn't end the literal. Text after the closing quote is
    // ignored.
    static const auto& kComparison =
        *new std::regex(R"(FROM\s+StaticResource\s+WHERE\s+Name\s*=\s*'((?:[^'\\]|\\.)*)')", std::regex::icase);
    std::smatch match;
    if (!std::regex_search(query, match, kComparison)) return std::nullopt;
    std::string literal;
    const std::string escaped = match[1].str();
    for (std::size_t i = 0; i < escaped.size(); ++i) {
        // Skips the backslash and copies what follows it unchanged: O\'Neil becomes O'Neil, and \n
        // becomes a plain n.
        if (escaped[i] == '\\' && i + 1 < escaped.size()) ++i;
        literal.push_back(escaped[i]);
    }
    return literal;
}

// The answer that replaces a layout body in the errorPage and expiredSession modes.
std::optional<ServerResponse> brokenBody(const std::string& mode, const std::filesystem::path& folder) {
    if (mode == "errorPage") return ServerResponse::text(readFixture(folder / "errorPage.html"), 200, "text/html");
    if (mode == "expiredSession") return ServerResponse::json(readFixture(folder / "expiredSession.json"));
    // The other modes leave bodies intact; noChannels and noLandingPage act in the delivery routes
    // instead.
    return std::nullopt;
}

// Both handlers rely on staticResources.json, an object keyed by resource name whose entries hold
// an "id" and a "body", the latter a file name within the folder. The query turns a name into the
// id, and the body route turns the id into the file.
void addStaticResourceRoutes(RouteTable& table, const std::filesystem::path& folder,
                             const std::shared_ptr<ModeSwitch>& mode, const FixtureContext& context) {
    // Queries about other objects go on to the quick-action routes, which serve the same path.
    auto otherQueries = std::make_shared<RouteTable>();
    // A separate table, filled once here, lets the query handler look up the quick-action route
    // without meeting itself again on the same path.
    addQuickActionRoutes(*otherQueries, context);
    table.addExact("GET", "/services/data/v56.0/query", [folder, otherQueries](const RecordedRequest& request) {
        const auto name = staticResourceName(request.queryValue("q").value_or(""));
        if (!name) {
            auto other = otherQueries->find(request.method, request.path);
            if (!other) return ServerResponse::notFound();
            auto forwarded = request;
            // The forwarded handler must see the captures of its own route, not those of the exact
            // route that received the request. The copy is needed because the request is const.
            forwarded.matches = other->captures;
            return other->handler(forwarded);
        }
        const auto resources = readJSON(folder / "staticResources.json");
        JSON records = JSON::array();
        // An unknown name isn't an error: the answer is a 200 with totalSize 0 and an empty record
        // list.
        if (auto entry = resources.find(*name); entry != resources.end()) {
            records.push_back({{"attributes", {{"type", "StaticResource"}}}, {"Id", (*entry)["id"]}});
        }
        JSON answer{{"totalSize", records.size()}, {"done", true}, {"records", records}};
        return ServerResponse::json(platform::foundation::toJSONString(answer));
    });
    table.add("GET", std::regex(R"(/services/data/v56\.0/kobjects/StaticResource/([^/]+)/body)"),
              [folder, mode](const RecordedRequest& request) {
                  // Checked before the id, so in these modes even an unknown id gets the broken
                  // body and not a 404.
                  if (auto broken = brokenBody(mode->get(), folder)) return *broken;
                  const auto id = request.decodedMatch(1);
                  const auto resources = readJSON(folder / "staticResources.json");
                  // The index is keyed by name, so finding an id means going through its entries.
                  for (const auto& entry : resources) {
                      if (entry["id"] == id) {
                          return ServerResponse::json(readFixture(folder / entry["body"].get<std::string>()));
                      }
                  }
                  return ServerResponse::json(
                      R"([{"errorCode":"NOT_FOUND","message":"The requested resource does not exist"}])", 404);
              });
}

// The contents and renditions indexes are keyed by the decoded path segment. A rendition entry is
// a file name within the folder, whereas a contents entry is itself the answer.
void addDeliveryRoutes(RouteTable& table, const std::filesystem::path& folder,
                       const std::shared_ptr<ModeSwitch>& mode) {
    table.addExact("GET", "/services/data/v58.0/connect/cms/delivery/channels", [folder, mode](const RecordedRequest&) {
        // Only the list is emptied; a client that already knows a channel can still ask for its
        // contents.
        if (mode->get() == "noChannels") return ServerResponse::json(R"({"totalChannels":0,"channels":[]})");
        return ServerResponse::json(readFixture(folder / "channels.json"));
    });
    table.add("GET", std::regex(R"(/services/data/v58\.0/connect/cms/delivery/channels/([^/]+)/contents)"),
              [folder, mode](const RecordedRequest& request) {
                  const auto all = readJSON(folder / "contents.json");
                  auto contents = all.find(request.decodedMatch(1));
                  if (contents == all.end()) {
                      return ServerResponse::json(R"([{"errorCode":"NOT_FOUND","message":"Unknown channel"}])", 404);
                  }
                  // A copy, because the parsed index is const and the mode below may change the
                  // contents.
                  JSON answer = *contents;
                  if (mode->get() == "noLandingPage") {
                      // Collects the contents to keep in a new array, so nothing is erased during
                      // the loop. The order stays, and so do the answer's other fields.
                      JSON kept = JSON::array();
                      for (const auto& content : answer["contents"]) {
                          if (content["contentType"]["fullyQualifiedName"] != kLandingPageType) kept.push_back(content);
                      }
                      answer["contents"] = kept;
                  }
                  return ServerResponse::json(platform::foundation::toJSONString(answer));
              });
    table.add("GET", std::regex(R"(/services/data/v58\.0/connect/cms/contents/([^/]+)/renditions/mobile)"),
              [folder, mode](const RecordedRequest& request) {
                  if (auto broken = brokenBody(mode->get(), folder)) return *broken;
                  const auto renditions = readJSON(folder / "renditions.json");
                  auto file = renditions.find(request.decodedMatch(1));
                  if (file == renditions.end()) {
                      return ServerResponse::json(R"([{"errorCode":"NOT_FOUND","message":"Unknown content"}])", 404);
                  }
                  return ServerResponse::json(readFixture(folder / file->get<std::string>()));
              });
}

}  // namespace

void addLayoutRoutes(RouteTable& table, const FixtureContext& context) {
    const auto folder = context.folder / "Layouts";
    // Comes first because both groups of routes need the switch. Their handlers share its
    // ownership, which keeps it alive after this function returns.
    auto mode = ModeSwitch::add(table, "layouts", "layout", kLayoutModes);
    addStaticResourceRoutes(table, folder, mode, context);
    addDeliveryRoutes(table, folder, mode);
}

}  // namespace testsupport
