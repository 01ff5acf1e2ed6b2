#include "TestSupport/PlatformServer/DemoMode.h"

#include "Platform/Foundation/JSON.h"
#include "TestSupport/PlatformServer/WebRuntimeApp.h"
#include "TestSupport/Worker/WorkerFixture.h"

#include <stdexcept>

namespace testsupport {

namespace {

using platform::foundation::JSON;

// The module the generated modules hang from: the fixture page's preload module.
constexpr const char* kPageModule = "c/page";
constexpr int kModulesPerBundle = 10;

// Puts the records of `type` into the record table as the priming batch route answers them (with
// their stamps), so a record GET answers what the batch did. Asks in batches of 50, as the priming pages
// are: the route's pattern matcher recurses over the path, so one path of every id could exhaust the stack.
void putBatchRecords(PlatformServer& server, const std::string& type, long recordsPerType) {
    constexpr long kBatch = 50;
    for (long first = 1; first <= recordsPerType; first += kBatch) {
        RecordedRequest request;
        request.method = "GET";
        request.path = "/services/data/v58.0/ui-api/records/batch/";
        for (long index = first; index < first + kBatch && index <= recordsPerType; ++index) {
            request.path += (index > first ? "," : "") + demoRecordId(type, index);
        }
        const auto answer = server.answerDirectly(std::move(request));
        const auto body = platform::foundation::parseJSON(answer.body);
        if (answer.status != 200 || !body || !body->contains("results")) {
            throw std::runtime_error("the demo records of " + type + " were not answered: " + answer.body);
        }
        for (const auto& entry : (*body)["results"]) {
            const auto& record = entry.at("result");
            server.putRecord(record.at("id").get<std::string>(), platform::foundation::toJSONString(record));
        }
    }
}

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

}  // namespace

std::string demoRecordId(const std::string& type, long index) { return type + "-" + std::to_string(index); }

void startDemoMode(PlatformServer& server, long recordsPerType) {
    server.keepConnectionsAlive();
    server.requireAccessTokens(true);
    server.start();
    serveWebRuntimeApp(server, WebRuntimeApp::generated(WorkerFixture::load().app(), kPageModule,
                                                        kDemoGeneratedModules, kModulesPerBundle));
    setRecordSet(server, recordsPerType);
    for (const char* type : kDemoRecordTypes) putBatchRecords(server, type, recordsPerType);
}

}  // namespace testsupport
