/*
 * Pins down the texts and the equality of two error types. Each is built through a named factory
 * per case, some with a payload, and the tests compare both the case and that payload. The first
 * type gives readable sentences, the second the case name with its payload quoted in brackets.
 */
#include "Corvessa/Bootstrap/BootstrapError.h"
#include "Corvessa/Bootstrap/WorkerEnvironmentError.h"

#include <gtest/gtest.h>

namespace corvessa {
namespace {

TEST(BootstrapErrorTests, DescriptionsOfAllCases) {
    const std::vector<std::pair<BootstrapError, std::string>> cases{
        {BootstrapError::resourceMissing("/res/app.js"), "Resource /res/app.js is missing from cache!"},
        {BootstrapError::moduleMissing("app/main"), "Module app/main is missing from cache!"},
        {BootstrapError::failedManifestDownload(), "Manifest download failed!"},
        {BootstrapError::failedResourceModuleDownloads(), "Resource and module downloads failed!"},
        {BootstrapError::failedAppUpdate(), "App update failed!"},
        {BootstrapError::manifestMissing(), "Manifest is missing from cache!"},
    };
    for (const auto& [error, description] : cases) {
        EXPECT_EQ(error.description(), description);
        // what() must carry the same text as description(), so code that catches only the standard
        // exception type sees the full message.
        EXPECT_STREQ(error.what(), description.c_str());
    }
}

TEST(BootstrapErrorTests, EqualByCaseAndName) {
    EXPECT_EQ(BootstrapError::resourceMissing("a"), BootstrapError::resourceMissing("a"));
    EXPECT_NE(BootstrapError::resourceMissing("a"), BootstrapError::resourceMissing("b"));
    // The same name under a different case must still compare unequal.
    EXPECT_NE(BootstrapError::resourceMissing("a"), BootstrapError::moduleMissing("a"));
    EXPECT_EQ(BootstrapError::moduleMissing("m").name(), "m");
    // A case that carries no name gives nullopt.
    EXPECT_EQ(BootstrapError::failedAppUpdate().name(), std::nullopt);
}

TEST(WorkerEnvironmentErrorTests, DescriptionIsTheCaseTextualForm) {
    const std::vector<std::pair<WorkerEnvironmentError, std::string>> cases{
        {WorkerEnvironmentError::exception("TypeError: bad"), R"(exception("TypeError: bad"))"},
        {WorkerEnvironmentError::missingJSObject("draftManager"), R"(missingJSObject("draftManager"))"},
        {WorkerEnvironmentError::cannotCreateContext(), "cannotCreateContext"},
        {WorkerEnvironmentError::badSourcePath(), "badSourcePath"},
        {WorkerEnvironmentError::environmentIsNullOrUndefined(), "environmentIsNullOrUndefined"},
        // A payload cannot end its quotes or its line.
        {WorkerEnvironmentError::exception("Error: \"x\" \\ y\nz\x01"), R"(exception("Error: \"x\" \\ y\nz\u{1}"))"},
    };
    for (const auto& [error, description] : cases) EXPECT_EQ(error.description(), description);
}

TEST(WorkerEnvironmentErrorTests, EqualByCaseAndPayload) {
    EXPECT_EQ(WorkerEnvironmentError::exception("a"), WorkerEnvironmentError::exception("a"));
    EXPECT_NE(WorkerEnvironmentError::exception("a"), WorkerEnvironmentError::missingJSObject("a"));
    EXPECT_NE(WorkerEnvironmentError::exception("a"), WorkerEnvironmentError::exception("b"));
    // The payload is returned raw, without the quotes that the description adds.
    EXPECT_EQ(WorkerEnvironmentError::exception("a").payload(), "a");
}

}  // namespace
}  // namespace corvessa
