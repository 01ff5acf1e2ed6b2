/*
 * Answers quick action requests from JSON templates in the fixture folder, filled with an object
 * name and the server's base URL. One route takes the object from the path, the other finds it in
 * the text of a query through sourceEntity.
 */
#include "Platform/Foundation/JSON.h"
#include "TestSupport/PlatformServer/Routes/FixtureRoutes.h"

#include <regex>

namespace testsupport {

namespace {

// The text of the single-quoted literal compared with SourceEntity in a query, backslash escapes undone;
// nothing when the query has no such comparison.
std::optional<std::string> sourceEntity(const std::string& query) {
    // A backslash is matched together with the character after it, so an escaped quote does not
    // end the literal. The expression is built on the first call and never destroyed, which keeps
    // it usable during shutdown.
    static const auto& kComparison = *new std::regex(R"(SourceEntity\s*=\s*'((?:[^'\\]|\\.)*)')", std::regex::icase);
    std::smatch match;
    if (!std::regex_search(query, match, kComparison)) return std::nullopt;
    std::string literal;
    const std::string escaped = match[1].str();
    for (std::size_t i = 0; i < escaped.size(); ++i) {
        // Drops the backslash and keeps the next character as it is: O\'Neil becomes O'Neil, and
        // \n becomes a plain n.
        if (escaped[i] == '\\' && i + 1 < escaped.size()) ++i;
        literal.push_back(escaped[i]);
    }
    return literal;
}

}  // namespace

void addQuickActionRoutes(RouteTable& table, const FixtureContext& context) {
    const auto folder = context.folder / "QuickActions";
    table.add("GET", std::regex(R"(/services/data/v\d+\.\d+/kobjects/([^/]+)/quickActions)"),
              [folder](const RecordedRequest& request) {
                  return ServerResponse::json(
                      loadJSONTemplate(folder / "kobjectQuickActions.json",
                                       {{"object", request.decodedMatch(1)}, {"baseURL", baseURLOf(request)}}));
              });
    table.add("GET", std::regex(R"(/services/data/v\d+\.\d+/query/?)"), [folder](const RecordedRequest& request) {
        const auto query = request.queryValue("q");
        if (!query) return malformedQuery();
        // Tested before the SourceEntity comparison, so a query on something else gets an empty
        // result and not an error. This match is case-sensitive, unlike the one in sourceEntity.
        if (query->find("PlatformAction") == std::string::npos) {
            return ServerResponse::json(R"({"totalSize":0,"done":true,"records":[]})");
        }
        const auto object = sourceEntity(*query);
        if (!object) return malformedQuery();
        return ServerResponse::json(
            loadJSONTemplate(folder / "platformActions.json", {{"object", *object}, {"baseURL", baseURLOf(request)}}));
    });
}

}  // namespace testsupport
