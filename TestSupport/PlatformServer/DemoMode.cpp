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

JSON fieldValue(std::string value) { return JSON{{"value", std::move(value)}, {"displayValue", nullptr}}; }

// The record the priming batch route answers for the same id, for the record table.
std::string demoRecordJSON(const std::string& type, long index) {
    const auto number = std::to_string(index);
    return platform::foundation::toJSONString(
        JSON{{"id", demoRecordId(type, index)},
             {"apiName", type},
             {"fields", {{"Name", fieldValue(type + " " + number)}, {"Subtitle", fieldValue("Subtitle " + number)}}}});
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
    for (const char* type : kDemoRecordTypes) {
        for (long index = 1; index <= recordsPerType; ++index) {
            server.putRecord(demoRecordId(type, index), demoRecordJSON(type, index));
        }
    }
}

}  // namespace testsupport
