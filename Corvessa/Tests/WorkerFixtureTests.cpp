// The worker environment booted from the JavaScript fixture application of TestSupport/Worker, its
// modules served by the fixture's module plugin: the ready binding's outcome in each fixture mode.
#include "Corvessa/Console/JSLoggerPlugin.h"
#include "Corvessa/Tests/CorvessaTestSupport.h"
#include "Corvessa/Worker/WorkerEnvironment.h"
#include "Dastrel/Sources/Core/DataService.h"
#include "TestSupport/Worker/FixtureModulePlugin.h"
#include "TestSupport/Worker/WorkerFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <thread>

namespace corvessa {
namespace {

// Waits until `recorder` saw `line` (the binding runs in a block posted to the worker's queue).
bool fixtureLogged(testing::LogRecorder& recorder, const std::string& line) {
    for (int i = 0; i < 1000; ++i) {
        auto lines = recorder.lines();
        if (std::find(lines.begin(), lines.end(), line) != lines.end()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

std::string workerLine(const std::string& message, LogLevel level = LogLevel::info) {
    return Logger::formatLine(message, level, Logger::Subsystem::worker, Logger::Category::unspecified);
}

TEST(WorkerFixtureTest, ReadyBindingOverTheFixtureModes) {
    struct Case {
        std::string mode;
        bool ready;
        bool draftQueue;
        std::string line;  // logged by the binding or its refusal
    };
    const Case cases[] = {
        {"normal", true, true, workerLine("Draft queue initialized")},
        {"noPrefetch", true, true, workerLine("Draft queue initialized")},
        {"noDraftQueue", true, false,
         workerLine("Draft queue initialization error: missingJSObject(\"draftQueue\")", LogLevel::error)},
        {"readyWithNull", false, false,
         workerLine("Worker environment failed to become ready: environmentIsNullOrUndefined", LogLevel::error)},
        {"noDastrelApi", false, false,
         workerLine("Worker environment failed to become ready: missingJSObject(\"dastrelWorkerApi\")",
                    LogLevel::error)},
        {"throwOnLoad", false, false,
         workerLine("Worker environment failed to become ready: environmentIsNullOrUndefined", LogLevel::error)},
    };
    const auto loaderLine = Logger::formatLine(
        "vwr/bootstrap could not load c/recordWorker: Error: fixture mode throwOnLoad", LogLevel::error,
        Logger::Subsystem::unspecified, Logger::Category::js);
    for (const auto& c : cases) {
        testing::LogRecorder log;
        const auto fixture = testsupport::WorkerFixture::load(c.mode);
        std::vector<std::shared_ptr<outside::cumulex::Plugin>> plugins{
            std::make_shared<testsupport::FixtureModulePlugin>(fixture.app()), std::make_shared<JSLoggerPlugin>()};
        auto environment =
            WorkerEnvironment::make(*platform::foundation::URL::fromString("https://example.test/"), plugins, {}, {},
                                    WorkerEnvironmentState::startingState(), nullptr, nullptr, false);
        auto substitute = environment->dataService();
        environment->bootstrap("worker", fixture.manifest(), fixture.resourceProvider(), fixture.moduleProvider());
        ASSERT_TRUE(fixtureLogged(log, c.line)) << c.mode;
        if (c.ready) {
            ASSERT_TRUE(fixtureLogged(log, workerLine("Worker environment is ready."))) << c.mode;
            EXPECT_TRUE(std::dynamic_pointer_cast<dastrel::DataService>(environment->dataService())) << c.mode;
            EXPECT_TRUE(environment->boundContext()) << c.mode;
            EXPECT_TRUE(environment->draftQueueProxy()->cumulexDraftQueue()) << c.mode;
        } else {
            EXPECT_EQ(environment->dataService(), substitute) << c.mode;
            EXPECT_FALSE(environment->boundContext()) << c.mode;
            EXPECT_FALSE(environment->draftQueueProxy()->cumulexDraftQueue()) << c.mode;
        }
        EXPECT_EQ(environment->draftQueue() != nullptr, c.draftQueue) << c.mode;
        if (c.mode == "throwOnLoad") {
            EXPECT_TRUE(fixtureLogged(log, loaderLine)) << "the loader reports the failure";
        }
    }
}

TEST(WorkerFixtureTest, ServesTheDesignedApplication) {
    const auto fixture = testsupport::WorkerFixture::load("noPrefetch");
    EXPECT_EQ(fixture.manifest().workers.at("worker").specifier, "c/recordWorker");
    EXPECT_EQ(fixture.manifest().bootstrapModule.specifier, "vwr/bootstrap");
    EXPECT_EQ(fixture.manifest().resources.back().source, testsupport::WorkerFixture::kModeResource);
    auto recordView = fixture.moduleProvider()(ModuleReference{ModuleReference::ImportType::staticImport,
                                                               "c/recordView", "1"});
    ASSERT_EQ(recordView.size(), 2u);
    EXPECT_EQ(recordView[0].specifier, "@quorvane/resourceUrl/logo");
    EXPECT_NE(recordView[0].code.find("return '/resource/1234567890123/logo.png';"), std::string::npos);
    EXPECT_FALSE(fixture.resourceProvider()({ResourceMetadata::ResourceType::js, "/vwr/res/none.js"}));
}

}  // namespace
}  // namespace corvessa
