/*
 * Registers an upload route that passes each request to the context's recordUpload before
 * acknowledging it, and a redirect route that points to the upload path and records nothing
 * itself.
 */
#include "Platform/Foundation/JSON.h"
#include "TestSupport/PlatformServer/Routes/FixtureRoutes.h"

namespace testsupport {

void addObservabilityRoutes(RouteTable& table, const FixtureContext& context) {
    auto record = context.recordUpload;
    table.addExact("*", "/observability/upload", [record](const RecordedRequest& request) {
        record(request);
        return ServerResponse::json(R"({"accepted":true})");
    });
    table.addExact("*", "/observability/redirect",
                   [](const RecordedRequest&) { return ServerResponse::redirect("/observability/upload"); });
}

}  // namespace testsupport
