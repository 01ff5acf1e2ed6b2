/*
 * Answers two paths, with and without a community id, from one gates fixture through a single
 * handler. The file is loaded anew for each request, because its base URL depends on that
 * request's Host header.
 */
#include "Platform/Foundation/JSON.h"
#include "TestSupport/PlatformServer/Routes/FixtureRoutes.h"

#include <regex>

namespace testsupport {

void addGateRoutes(RouteTable& table, const FixtureContext& context) {
    const auto file = context.folder / "Gates" / "gates.json";
    // Captures the path by value, since the handler runs after this call has returned.
    auto gates = [file](const RecordedRequest& request) {
        return ServerResponse::json(loadJSONTemplate(file, {{"baseURL", baseURLOf(request)}}));
    };
    table.add("GET", std::regex(R"(/services/data/v4[78]\.0/connect/gates)"), gates);
    table.add("GET", std::regex(R"(/services/data/v4[78]\.0/connect/communities/[^/]+/gates)"), gates);
}

}  // namespace testsupport
