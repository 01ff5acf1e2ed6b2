/*
 * Registers the server's routes feature by feature and holds the helpers their handlers share. A
 * template goes through readFixture, the JSON parser, substitute and the serialiser, in that
 * order, so placeholders are filled in on the parsed tree and not in the raw text. The remaining
 * helpers build a base URL and common answers.
 */
#include "TestSupport/PlatformServer/Routes/FixtureRoutes.h"

#include "Platform/Foundation/JSON.h"

#include <fstream>
#include <sstream>
#include <stdexcept>

namespace testsupport {

namespace {

// Works in place and recursively. Quotes or backslashes in a replacement can't break the JSON, as
// the serialiser escapes them later. Object keys, numbers, booleans and nulls stay as they are.
void substitute(platform::foundation::JSON& value, const std::map<std::string, std::string>& values) {
    if (value.is_string()) {
        auto text = value.get<std::string>();
        for (const auto& [name, replacement] : values) {
            const std::string placeholder = "{{" + name + "}}";
            for (auto at = text.find(placeholder); at != std::string::npos;
                 at = text.find(placeholder, at + replacement.size())) {
                text.replace(at, placeholder.size(), replacement);
            }
        }
        value = text;
    } else if (value.is_structured()) {
        for (auto& element : value) substitute(element, values);
    }
}

}  // namespace

void addFixtureRoutes(RouteTable& table, const FixtureContext& context) {
    addLayoutRoutes(table, context);
    addMetadataRoutes(table, context);
    addQuickActionRoutes(table, context);
    addGateRoutes(table, context);
    addIconRoutes(table, context);
    addImageRoutes(table, context);
    addObservabilityRoutes(table, context);
    addDiagnosticRoutes(table, context);
    addWebRuntimeRoutes(table, context);
    addPrimingRoutes(table, context);
    addRecordRoutes(table, context);
    addRecordLayoutRoutes(table, context);
    addOAuthRoutes(table, context);
    addRecordBrowsingRoutes(table, context);
}

std::string readFixture(const std::filesystem::path& file) {
    std::ifstream stream(file, std::ios::binary);
    if (!stream) throw std::runtime_error("missing fixture " + file.string());
    std::stringstream text;
    // An empty file yields an empty string: the insertion then sets the fail bit on the string
    // stream only, and str() still works.
    text << stream.rdbuf();
    return text.str();
}

std::string loadJSONTemplate(const std::filesystem::path& file, const std::map<std::string, std::string>& values) {
    auto json = platform::foundation::parseJSON(readFixture(file));
    if (!json) throw std::runtime_error("fixture is not JSON: " + file.string());
    substitute(*json, values);
    return platform::foundation::toJSONString(*json);
}

std::string baseURLOf(const RecordedRequest& request) {
    return "https://" + request.header("Host").value_or("127.0.0.1") + "/";
}

ServerResponse platformJSON(std::string body) {
    auto response = ServerResponse::json(std::move(body));
    response.contentType = "application/json;charset=UTF-8";
    return response;
}

ServerResponse malformedQuery() {
    return ServerResponse::json(
        R"([{"errorCode":"MALFORMED_QUERY","message":"The test server cannot read this query."}])", 400);
}

}  // namespace testsupport
