/*
 * Serves object lists, themes, search and compact layouts, list views and name fields from JSON
 * fixtures in the Metadata folder. Every one of these handlers is wrapped so that the current
 * failure mode is consulted before the handler runs. Handlers that take a "q" parameter read names
 * or a query from it, pick the matching fixture entries and answer in the shape of their endpoint.
 * The two query routes each recognise one form of query by regular expression and treat anything
 * else as malformed.
 */
#include "TestSupport/PlatformServer/Routes/FixtureRoutes.h"
#include "TestSupport/PlatformServer/Routes/ModeSwitch.h"

#include "Platform/Foundation/JSON.h"

#include <algorithm>
#include <memory>
#include <regex>
#include <set>
#include <sstream>
#include <vector>

namespace testsupport {

namespace {

using platform::foundation::JSON;

// The failure modes of the metadata routes: normal; malformed (every metadata endpoint answers 200 with
// an HTML page); expiredSession (200 with the platform's expired-session error list); serverError (500
// with an error list); nameFieldsError (only the name-field query answers 500).
const std::set<std::string> kMetadataModes{"normal", "malformed", "expiredSession", "serverError", "nameFieldsError"};

// An empty result means the handler should answer. That holds for nameFieldsError as well as
// normal: the name-field route handles that mode itself, so the other routes keep working.
std::optional<ServerResponse> failureFor(const std::string& mode) {
    if (mode == "malformed") {
        return ServerResponse::text("<html><body>Service unavailable</body></html>", 200, "text/html");
    }
    if (mode == "expiredSession") {
        return ServerResponse::json(R"([{"errorCode":"INVALID_SESSION_ID","message":"Session expired or invalid"}])");
    }
    if (mode == "serverError") {
        return ServerResponse::json(R"([{"errorCode":"UNKNOWN_EXCEPTION","message":"An unexpected error occurred."}])",
                                    500);
    }
    return std::nullopt;
}

JSON fixture(const std::filesystem::path& file, const RecordedRequest& request) {
    // Goes through text because loadJSONTemplate returns a string, while the callers need a tree
    // to filter. The dereference relies on that function throwing for a missing or invalid file
    // and otherwise returning JSON it has just serialised.
    return *platform::foundation::parseJSON(loadJSONTemplate(file, {{"baseURL", baseURLOf(request)}}));
}

// The names of a comma-separated list, each once, in their first order.
std::vector<std::string> splitNames(const std::string& text) {
    std::vector<std::string> names;
    std::stringstream stream(text);
    // "A,B,A" gives A and B. Spaces aren't trimmed, and "A,,B" keeps an empty name between the
    // two, but a trailing comma adds none. The linear search is what preserves the first order,
    // which a set would lose.
    for (std::string name; std::getline(stream, name, ',');) {
        if (std::find(names.begin(), names.end(), name) == names.end()) names.push_back(name);
    }
    return names;
}

// The text of an XOQL single-quoted literal with its backslash escapes undone.
std::string unescapeLiteral(const std::string& escaped) {
    std::string literal;
    for (std::size_t i = 0; i < escaped.size(); ++i) {
        // For O\'Neil the index moves from the backslash to the quote, and only the quote is
        // copied. The bounds check keeps a lone backslash at the end as it is.
        if (escaped[i] == '\\' && i + 1 < escaped.size()) ++i;
        literal.push_back(escaped[i]);
    }
    return literal;
}

// The id compared in "... FROM ListView WHERE Id = '<literal>'", which must end the query; nothing
// for any other query.
std::optional<std::string> listViewId(const std::string& query) {
    // The end anchor refuses a query with anything but white space after the literal, such as a
    // LIMIT clause. Keywords match in either case. The expression is built once and never
    // destroyed, so it stays usable during exit.
    static const auto& kComparison =
        *new std::regex(R"(FROM\s+ListView\s+WHERE\s+Id\s*=\s*'((?:[^'\\]|\\.)*)'\s*$)", std::regex::icase);
    std::smatch match;
    if (!std::regex_search(query, match, kComparison)) return std::nullopt;
    return unescapeLiteral(match[1].str());
}

// The object types listed in "EntityDefinition.QualifiedApiName IN ('A','B')" of a FieldDefinition
// query; nothing for any other query.
std::optional<std::set<std::string>> nameFieldTypes(const std::string& query) {
    // Captures the whole list between the parentheses as one group, because a repeated group would
    // keep only its last literal. The separate literals are taken out in a second pass.
    static const auto& kList = *new std::regex(
        R"(FROM\s+FieldDefinition\s+WHERE\s+EntityDefinition\.QualifiedApiName\s+IN\s*\(((?:\s*'(?:[^'\\]|\\.)*'\s*,?)*)\)\s+AND\s+IsNameField\s*=\s*true\s*$)",
        std::regex::icase);
    // Steps over escaped characters, so a comma, parenthesis or escaped quote inside a literal
    // doesn't split it.
    static const auto& kLiteral = *new std::regex(R"('((?:[^'\\]|\\.)*)')");
    std::smatch match;
    if (!std::regex_search(query, match, kList)) return std::nullopt;
    // Repeated types collapse into one. "IN ()" matches too and gives an empty set, which is
    // different from no value: the caller answers it with zero records and not with an error.
    std::set<std::string> types;
    const std::string list = match[1].str();
    for (std::sregex_iterator it(list.begin(), list.end(), kLiteral), end; it != end; ++it) {
        types.insert(unescapeLiteral((*it)[1].str()));
    }
    return types;
}

}  // namespace

void addMetadataRoutes(RouteTable& table, const FixtureContext& context) {
    const auto folder = context.folder / "Metadata";
    auto mode = ModeSwitch::add(table, "metadata", "metadata", kMetadataModes);
    // Wraps a metadata handler so that the current failure mode answers first.
    auto guarded = [mode](ServerHandler handler) {
        return [mode, handler = std::move(handler)](const RecordedRequest& request) {
            // The mode is read on every request and not at registration, so one wrapper serves all
            // modes. The wrapped handler isn't called at all when a failure applies.
            if (auto failure = failureFor(mode->get())) return *failure;
            return handler(request);
        };
    };

    table.addExact("GET", "/services/data/v50.0/kobjects", guarded([folder](const RecordedRequest&) {
                       // The empty map means no placeholder is replaced in this fixture.
                       return ServerResponse::json(loadJSONTemplate(folder / "kobjects.json", {}));
                   }));
    table.addExact(
        "GET", "/services/data/v50.0/theme", guarded([folder](const RecordedRequest& request) {
            return ServerResponse::json(loadJSONTemplate(folder / "themes.json", {{"baseURL", baseURLOf(request)}}));
        }));
    table.addExact("GET", "/services/data/v50.0/search/layout", guarded([folder](const RecordedRequest& request) {
                       const auto names = request.queryValue("q");
                       if (!names) return malformedQuery();
                       const auto layouts = fixture(folder / "searchLayouts.json", request);
                       JSON answer = JSON::array();
                       // The names form the outer loop, so the answer follows the order of the
                       // request and not that of the fixture: "B,A" puts B's layouts first. A name
                       // without a layout adds nothing.
                       for (const auto& name : splitNames(*names)) {
                           for (const auto& layout : layouts) {
                               if (layout.at("objectType") == name) answer.push_back(layout);
                           }
                       }
                       return ServerResponse::json(answer.dump());
                   }));
    table.addExact("GET", "/services/data/v53.0/compactLayouts", guarded([folder](const RecordedRequest& request) {
                       const auto names = request.queryValue("q");
                       if (!names) return malformedQuery();
                       const auto layouts = fixture(folder / "compactLayouts.json", request);
                       // This endpoint answers an object keyed by type name, not an array. Unknown
                       // names are left out, so a request with only such names gets {}.
                       JSON answer = JSON::object();
                       for (const auto& name : splitNames(*names)) {
                           if (layouts.contains(name)) answer[name] = layouts.at(name);
                       }
                       return ServerResponse::json(answer.dump());
                   }));
    table.addExact("GET", "/services/data/v50.0/query", guarded([folder](const RecordedRequest& request) {
                       const auto query = request.queryValue("q");
                       // A missing parameter and an unrecognised query both end up as an empty id,
                       // so one check covers them.
                       const auto id = query ? listViewId(*query) : std::nullopt;
                       if (!id) return malformedQuery();
                       const auto listViews = fixture(folder / "listViews.json", request);
                       // An id that no list view has gives a 200 with totalSize 0, unlike a query
                       // that can't be read, which gives a 400.
                       JSON records = JSON::array();
                       for (const auto& record : listViews.at("records")) {
                           if (record.at("Id") == *id) records.push_back(record);
                       }
                       return ServerResponse::json(
                           JSON{{"totalSize", records.size()}, {"done", true}, {"records", records}}.dump());
                   }));
    table.addExact("GET", "/services/data/v53.0/query", guarded([folder, mode](const RecordedRequest& request) {
                       // The wrapper let this mode pass, so it is handled here, before the query
                       // is looked at. It borrows the serverError answer, for which failureFor
                       // always returns a value.
                       if (mode->get() == "nameFieldsError") return *failureFor("serverError");
                       const auto query = request.queryValue("q");
                       const auto types = query ? nameFieldTypes(*query) : std::nullopt;
                       if (!types) return malformedQuery();
                       const auto nameFields = fixture(folder / "nameFields.json", request);
                       JSON records = JSON::array();
                       for (const auto& record : nameFields.at("records")) {
                           // Type names are compared exactly, although the query's keywords match
                           // in either case. Records keep the fixture's order, whatever the order
                           // in the IN list.
                           if (types->count(record.at("EntityDefinition").at("QualifiedApiName").get<std::string>())) {
                               records.push_back(record);
                           }
                       }
                       return ServerResponse::json(
                           JSON{{"totalSize", records.size()}, {"done", true}, {"records", records}}.dump());
                   }));
}

}  // namespace testsupport
