/*
 * Two routes for checking a client's own HTTP handling: one sends the parts of a request back as
 * JSON, the other answers with the status code named in its path. Neither depends on a fixture
 * file.
 */
#include "TestSupport/PlatformServer/Routes/FixtureRoutes.h"

#include "Platform/Foundation/JSON.h"

#include <regex>

namespace testsupport {

void addDiagnosticRoutes(RouteTable& table, const FixtureContext&) {
    table.addExact("*", "/test/echo", [](const RecordedRequest& request) {
        platform::foundation::JSON headers = platform::foundation::JSON::object();
        // The values of a name gather in an array, so a header sent once still comes back as a
        // one-element list.
        for (const auto& [name, value] : request.headers) headers[name].push_back(value);
        platform::foundation::JSON echo{{"method", request.method},
                                        {"path", request.path},
                                        {"query", request.query},
                                        {"headers", headers},
                                        {"body", request.body}};
        return ServerResponse::json(platform::foundation::toJSONString(echo));
    });
    table.add("GET", std::regex(R"(/test/status/(\d{3}))"), [](const RecordedRequest& request) {
        // The pattern captures exactly three digits, so stoi can neither fail nor overflow. For
        // /test/status/503 both the response status and the body's number are 503.
        const int status = std::stoi(request.matches.at(1));
        return ServerResponse::json(R"({"status":)" + std::to_string(status) + "}", status);
    });
}

}  // namespace testsupport
