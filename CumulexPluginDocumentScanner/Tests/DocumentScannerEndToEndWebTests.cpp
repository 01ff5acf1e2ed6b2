// A page in the hybrid container's web view scans through the bridge: an inline PNG data URL, and a
// photo that a user picks in the picker presented over the hybrid view controller.
#include "Corvessa/Tests/HybridContainerTestSupport.h"
#include "CumulexPluginDocumentScanner/DocumentScanner.h"
#include "CumulexPluginDocumentScanner/Tests/ScannerFixture.h"
#include "Platform/UI/Testing/ApplicationScope.h"
#include "Platform/UI/Testing/Driver.h"
#include "Platform/UI/Window.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace cumulexplugindocumentscanner {
namespace {

using platform::foundation::JSON;
using namespace cumulexplugindocumentscanner::testing;

// The page stores each callback's arguments in `reports`, which the tests poll, because the answer
// arrives after the script that started the scan has returned.
constexpr const char* kPage =
    "<script>window.reports = [];"
    "function scan(options) {"
    "  __cumulex.plugins.documentScanner.scan(options, (documents, failure) => reports.push({documents, failure}));"
    "}</script>";

// Runs a real scanner as an additional plugin of a container. Member order matters: the harness is
// initialised from `scanner`, so it must be declared after it, and it is destroyed before it.
// GoogleTest builds a new fixture for each test, so each page starts with an empty report list.
class DocumentScannerEndToEnd : public ::testing::Test {
protected:
    void SetUp() override {
        resetDevice();
        harness.loadPage(kPage);
        // Waits until the page's script has defined scan; calling it earlier would fail.
        ASSERT_TRUE(harness.waitUntil([&] { return harness.valueOf("typeof scan") == "function"; }));
    }
    void TearDown() override { resetDevice(); }

    // Static because it runs while the members are still being initialised and needs nothing from
    // the fixture.
    static corvessa::testing::ContainerOptions withScanner(const std::shared_ptr<DocumentScanner>& scanner) {
        corvessa::testing::ContainerOptions options;
        options.additionalPlugins = {scanner};
        return options;
    }
    // Calls scan(options) in the page and waits for its report.
    JSON scanInPage(const JSON& options) {
        // The dumped JSON doubles as a JavaScript object literal. The trailing 0 makes the script
        // end in a plain value.
        auto ran = harness.run("scan(" + options.dump() + "); 0");
        EXPECT_TRUE(ran.isSuccess()) << (ran.isFailure() ? ran.error()->description() : "");
        return awaitReport();
    }
    // Expects exactly one report, so it suits tests that scan once. On a timeout the expectation
    // fails, but the function still returns whatever the page holds.
    JSON awaitReport() {
        EXPECT_TRUE(harness.waitUntil([&] { return harness.valueOf("reports.length") == 1; }));
        return harness.valueOf("reports[0]");
    }

    std::shared_ptr<platform::ui::ViewController> presentingController;
    std::shared_ptr<DocumentScanner> scanner = DocumentScanner::make(
        [this](std::shared_ptr<platform::ui::ViewController> controller, bool animated) {
            // The inline test leaves the controller null, as its scan shows no picker.
            if (presentingController) presentingController->present(controller, animated);
        },
        std::make_shared<RecordingLogger>());
    corvessa::testing::ContainerHarness harness{withScanner(scanner)};
};

TEST_F(DocumentScannerEndToEnd, APageScansAnInlinePngDataURL) {
    auto report = scanInPage({{"imageSource", "INPUT_IMAGE"},
                              {"inputImageBytes", {"data:image/png;base64," + fixtureBase64("printed-english.png")}}});
    ASSERT_FALSE(report.contains("failure")) << report;
    ASSERT_EQ(report["documents"].size(), 1u) << report;
    const JSON& document = report["documents"][0];
    EXPECT_THAT(document["text"].get<std::string>(), ::testing::HasSubstr("quick brown fox"));
    // The options did not ask for the picture, and an inline scan would not return it anyway.
    EXPECT_FALSE(document.contains("imageBytes"));
    const JSON& word = document["blocks"][0]["lines"][0]["elements"][0];
    EXPECT_EQ(word["cornerPoints"].size(), 4u);
    EXPECT_EQ(word["recognizedLangCodes"], JSON::array({"en"}));
    EXPECT_GT(word["frame"]["width"].get<int>(), 0);
}

TEST_F(DocumentScannerEndToEnd, APageGetsThePhotoAUserPicks) {
    addToPhotoLibrary("printed-english-orientation6.jpg", "receipt.jpg");
    evrander::DeviceAuthorization::setStatus(evrander::PermissionType::photoLibrary, 3);
    platform::ui::testing::ApplicationScope scope;
    platform::ui::testing::Driver driver{scope};
    auto recorder = std::make_shared<corvessa::testing::PageEventRecorder>();
    auto hybrid = corvessa::testing::makeViewController(harness.container, recorder, "standard__scan");
    scope.window()->setRootViewController(hybrid);
    driver.settle();
    // Must be set before the scan starts. Otherwise the presenter shows nothing and the scan ends
    // with the failure for a picker that was not shown.
    presentingController = hybrid;

    // Does not use scanInPage, which would wait for a report that can only come after the tap
    // below.
    EXPECT_TRUE(harness.run("scan({imageSource: 'PHOTO_LIBRARY', returnImageBytes: true}); 0").isSuccess());
    // The picker is presented later, from a block on the main queue, so the test waits for it
    // before looking for a photo.
    ASSERT_TRUE(harness.waitUntil([&] { return hybrid->presentedViewController() != nullptr; }));
    driver.settle();
    driver.tap(*driver.find("imagePicker.photo.0"));
    auto report = awaitReport();
    driver.settle();

    ASSERT_FALSE(report.contains("failure")) << report;
    const JSON& document = report["documents"][0];
    EXPECT_THAT(document["text"].get<std::string>(), ::testing::HasSubstr("lazy dog"));
    // Both conditions for returning the picture hold here: the flag is true and the image came
    // from the library, not from the page.
    EXPECT_TRUE(document["imageBytes"].get<std::string>().starts_with("data:image/jpeg;base64,"));
    // The scanner closes the picker itself when a photo is picked; settling first lets that
    // dismissal finish.
    EXPECT_EQ(hybrid->presentedViewController(), nullptr);
}

}  // namespace
}  // namespace cumulexplugindocumentscanner
