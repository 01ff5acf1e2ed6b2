/*
 * Drives a scanner through a test connection and compares the callback's answer, the presented
 * controllers and the log with what is expected. An answer is a pair: documents and null on
 * success, null and an error on failure. A test builds a Rig, may install checks on its scanner,
 * calls scan and then waits by draining the main queue, so work queued there runs on the test's
 * own thread. Picker tests also settle the driver, so a presentation or dismissal ends before the
 * next step. Permission statuses and prompt answers outlive a Rig, so they are reset around a test
 * and set before its scan.
 */
#include "CumulexPluginDocumentScanner/DocumentScanner.h"
#include "CumulexPluginDocumentScanner/Tests/ScannerFixture.h"
#include "Outside/Cumulex/TestConnection.h"
#include "Platform/Dispatch/MainQueue.h"
#include "Platform/Media/ImagePickerController.h"
#include "Platform/UI/ImageCodec.h"
#include "Platform/UI/Make.h"
#include "Platform/UI/Testing/ApplicationScope.h"
#include "Platform/UI/Testing/Driver.h"
#include "Platform/UI/Window.h"
#include "TestSupport/ContractDoubles/TemporaryDataRoot.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <future>

namespace cumulexplugindocumentscanner {
namespace {

using ::testing::ElementsAre;
using evrander::DeviceAuthorization;
using evrander::EnablementCheckResult;
using evrander::PermissionType;
using evrander::ServiceAccessError;
using outside::cumulex::RecordingCallback;
using outside::cumulex::TestArgument;
using platform::foundation::JSON;
using platform::media::ImagePickerController;
using platform::media::ImagePickerSourceType;
using platform::media::MediaAuthorization;
using platform::media::MediaCapability;
using namespace cumulexplugindocumentscanner::testing;

// The leading null stands where the documents would be, so a comparison covers the whole answer:
// code "A" and message "b" give [null,{"code":"A","message":"b"}].
JSON failureAnswer(const std::string& code, const std::string& message) {
    return JSON::array({nullptr, {{"code", code}, {"message", message}}});
}

// Drains the main queue until `condition` holds; throws after 30 seconds.
void drainUntil(const std::function<bool()>& condition) {
    // A steady clock keeps the limit right even if the wall clock is changed during the wait.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    // The condition is tested before the first drain, so one that holds already returns without
    // running any queued work.
    while (!condition()) {
        platform::dispatch::MainQueue::drain();
        // Leaves other threads time to queue their results instead of spinning.
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        // Throwing ends the test here, so callers can read an answer or a picker after the wait
        // without checking that it came.
        if (std::chrono::steady_clock::now() > deadline) throw std::runtime_error("nothing happened in time");
    }
}

// A scanner bound to a test connection, whose presenter records (or presents through `present`).
struct Rig {
    // The lambda below keeps a plain pointer to this Rig, so a Rig must stay where it was built
    // for as long as its scanner can present. Without `present`, controllers are recorded but not
    // shown.
    explicit Rig(DocumentScanner::Presenter present = {}) {
        scanner = DocumentScanner::make(
            [this, present](std::shared_ptr<platform::ui::ViewController> controller, bool animated) {
                // Recorded before it is presented, so a controller that the host does not show
                // still counts.
                presented.push_back(controller);
                if (present) present(controller, animated);
            },
            logger);
        connection = std::make_unique<outside::cumulex::TestConnection>(*scanner);
    }

    // Returns without waiting. The callback may have been called already, as for a refused second
    // scan or options that do not decode, or may be called during a later drain.
    std::shared_ptr<RecordingCallback> scan(TestArgument options) {
        auto callback = RecordingCallback::make();
        connection->invoke("scan", {std::move(options), callback});
        return callback;
    }
    // Waits for the first call and reads the latest value. A repeated answer goes unnoticed here,
    // so tests that care about it check callCount themselves.
    static JSON answer(const RecordingCallback& callback) {
        drainUntil([&] { return callback.callCount() > 0; });
        return *callback.lastValue();
    }
    // The next picker presented.
    std::shared_ptr<ImagePickerController> awaitPicker() {
        // Counts over the whole life of the Rig, so an earlier picker is not mistaken for the new
        // one: with one picker already awaited, the second call waits until two controllers are
        // recorded.
        const std::size_t count = ++pickersAwaited;
        drainUntil([&] { return presented.size() >= count; });
        // Gives null if the latest controller is not an image picker.
        return std::dynamic_pointer_cast<ImagePickerController>(presented.back());
    }

    std::shared_ptr<RecordingLogger> logger = std::make_shared<RecordingLogger>();
    // Shares ownership, so a test can still report on a picker after it has been dismissed.
    std::vector<std::shared_ptr<platform::ui::ViewController>> presented;
    std::size_t pickersAwaited = 0;
    std::shared_ptr<DocumentScanner> scanner;
    // Declared after the scanner it was built on, so it is destroyed first.
    std::unique_ptr<outside::cumulex::TestConnection> connection;
};

// A window whose root controller the scanner presents its pickers over.
class DocumentScannerTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Statuses and prompt answers left by an earlier test in the same process would otherwise
        // decide this one.
        resetDevice();
        scope.window()->setRootViewController(host);
        driver.settle();
    }
    // A picker's dismissal still animating holds its controllers (and so the host) until it ends.
    void TearDown() override {
        driver.settle();
        resetDevice();
    }

    // The lambda reads `host` from the fixture when it is called, so a Rig that uses it must not
    // present after the fixture is gone.
    DocumentScanner::Presenter presentOverHost() {
        return [this](auto controller, bool animated) { host->present(controller, animated); };
    }

    testsupport::TemporaryDataRoot root{"document-scanner"};
    platform::ui::testing::ApplicationScope scope;
    platform::ui::testing::Driver driver{scope};
    std::shared_ptr<platform::ui::ViewController> host = platform::ui::make<platform::ui::ViewController>();
};

// The inner braces make a list with one entry, the form in which the option carries its images.
JSON inputImage(const std::string& entry) { return {{"imageSource", "INPUT_IMAGE"}, {"inputImageBytes", {entry}}}; }

// Every road of the verification: the host's enablement answer, the inline image checks, the library
// and camera permissions (with the host's prompt or the device's), the camera's presence.
TEST_F(DocumentScannerTest, VerificationAnswersEachSituation) {
    const std::string blank = fixtureBase64("blank-page.png");
    // The options are a TestArgument rather than JSON so that a row can pass undefined as well as
    // null.
    struct Case {
        std::string name;
        TestArgument options;
        // Left empty when the row needs nothing beyond the freshly reset device.
        std::function<void(Rig&)> setUp;
        // The task name follows from the image source. Rows that name no source expect
        // ScanFromCamera.
        std::string task;
        // A failure answer, or "picker:photoLibrary" / "picker:camera" / "documents".
        JSON expected;
    };
    // The result is captured by value because the check runs during the scan, long after this
    // helper has returned.
    auto enablement = [](EnablementCheckResult result) {
        return [result](Rig& rig) {
            rig.scanner->setEnablementCheck([result](const auto&, auto completion) { completion(result); });
        };
    };
    // 3 is the status that a granted prompt leaves behind and 2 the one of a denied prompt, as the
    // next test checks.
    auto grantLibrary = [](Rig&) { DeviceAuthorization::setStatus(PermissionType::photoLibrary, 3); };
    // Attaching a camera grants nothing: permission is still unasked and the prompt denies, which
    // is what the "camera denied after asking" row relies on.
    auto attachCamera = [](Rig&) { platform::media::Camera::attach(kFixtures / "printed-english.png"); };
    using Kind = ServiceAccessError::ErrorKind;
    const std::string notEnabled = "SERVICE_NOT_ENABLED", invalid = "INVALID_INPUT_IMAGE";
    // The "off" rows also fix the order of the checks. "off, unexpected" runs without a camera and
    // still expects SERVICE_NOT_ENABLED, not NO_SUPPORTED_CAMERA, so enablement comes first. Their
    // messages join the kind and the description, and a missing description leaves "unexpected - "
    // with nothing after the dash.
    const Case cases[] = {
        {"off without error", inputImage(blank), enablement(EnablementCheckResult::notEnabled()), "ScanFromImage",
         failureAnswer(notEnabled, "Service is not enabled.")},
        {"off, pluginNotEnabled", inputImage(blank),
         enablement(EnablementCheckResult::failure(Kind::pluginNotEnabled, "Blocked by policy")), "ScanFromImage",
         failureAnswer(notEnabled, "pluginNotEnabled - Blocked by policy")},
        {"off, pluginNotEnabled without description", JSON{{"imageSource", "PHOTO_LIBRARY"}},
         enablement(EnablementCheckResult::failure(Kind::pluginNotEnabled, std::nullopt)), "ScanFromPhotoLibrary",
         failureAnswer(notEnabled, "pluginNotEnabled - ")},
        {"off, unexpected", JSON::object(), enablement(EnablementCheckResult::failure(Kind::unexpected, "Lookup failed")),
         "ScanFromCamera", failureAnswer(notEnabled, "unexpected - Lookup failed")},
        {"off, unexpected without description", JSON::object(),
         enablement(EnablementCheckResult::failure(Kind::unexpected, std::nullopt)), "ScanFromCamera",
         failureAnswer(notEnabled, "unexpected - ")},
        {"no inputImageBytes", JSON{{"imageSource", "INPUT_IMAGE"}}, {}, "ScanFromImage",
         failureAnswer(invalid, "Invalid input image.")},
        {"empty inputImageBytes", JSON{{"imageSource", "INPUT_IMAGE"}, {"inputImageBytes", JSON::array()}}, {},
         "ScanFromImage", failureAnswer(invalid, "Invalid input image.")},
        {"data URL", inputImage("data:image/png;base64," + blank), {}, "ScanFromImage", "documents"},
        {"bare Base64", inputImage(blank), {}, "ScanFromImage", "documents"},
        {"two entries, the first used",
         JSON{{"imageSource", "INPUT_IMAGE"}, {"inputImageBytes", {blank, "%%% not base64 %%%"}}}, {}, "ScanFromImage",
         "documents"},
        {"second entry good, first not",
         JSON{{"imageSource", "INPUT_IMAGE"}, {"inputImageBytes", {"%%%", blank}}}, {}, "ScanFromImage",
         failureAnswer(invalid, "Invalid input image.")},
        {"line breaks", inputImage(blank.substr(0, 76) + "\n" + blank.substr(76)), {}, "ScanFromImage",
         failureAnswer(invalid, "Invalid input image.")},
        {"library granted already", JSON{{"imageSource", "PHOTO_LIBRARY"}}, grantLibrary, "ScanFromPhotoLibrary",
         "picker:photoLibrary"},
        {"library denied after asking", JSON{{"imageSource", "PHOTO_LIBRARY"}}, {}, "ScanFromPhotoLibrary",
         failureAnswer("USER_DENIED_PHOTO_LIBRARY_PERMISSION", "Permission to access photo library is denied.")},
        {"library granted when asked", JSON{{"imageSource", "PHOTO_LIBRARY"}},
         [](Rig&) { MediaAuthorization::setPromptAnswer(MediaCapability::photoLibrary, true); },
         "ScanFromPhotoLibrary", "picker:photoLibrary"},
        {"no camera, options null", JSON(nullptr), {}, "ScanFromCamera",
         failureAnswer("NO_SUPPORTED_CAMERA", "Device does not have a supported camera.")},
        {"no camera, options absent", TestArgument::undefined(), {}, "ScanFromCamera",
         failureAnswer("NO_SUPPORTED_CAMERA", "Device does not have a supported camera.")},
        {"camera denied after asking", JSON{{"imageSource", "DEVICE_CAMERA"}}, attachCamera, "ScanFromCamera",
         failureAnswer("USER_DENIED_CAMERA_PERMISSION", "Permission to access camera is denied.")},
        {"camera granted when asked", JSON{{"scriptHint", "LATIN"}},
         [&](Rig& rig) {
             // Both steps are needed: without a camera the scan ends in NO_SUPPORTED_CAMERA before
             // permission matters, and without the prompt answer the reset device denies.
             attachCamera(rig);
             MediaAuthorization::setPromptAnswer(MediaCapability::camera, true);
         },
         "ScanFromCamera", "picker:camera"},
    };
    for (const auto& c : cases) {
        // The rows share the same assertions, so the name is what tells a failing row from the
        // others.
        SCOPED_TRACE(c.name);
        // A grant made by one row would carry over to the next: "library granted already" stands
        // right before "library denied after asking".
        resetDevice();
        // Lets the dismissal of the previous row's picker end, so that the host is free to present
        // again.
        driver.settle();
        Rig rig(presentOverHost());
        // Has to run before the scan, which consults the checks and the device statuses set here.
        if (c.setUp) c.setUp(rig);
        auto callback = rig.scan(c.options);
        // The type is tested first because a failure answer is an array, and reading that as a
        // string would throw.
        if (c.expected.is_string() && c.expected.get<std::string>().starts_with("picker:")) {
            auto picker = rig.awaitPicker();
            driver.settle();
            ASSERT_TRUE(picker);
            const bool library = picker->sourceType == ImagePickerSourceType::photoLibrary;
            EXPECT_EQ(c.expected, library ? "picker:photoLibrary" : "picker:camera");
            // An open picker must leave the scan unanswered. The cancellation below is what
            // answers it.
            EXPECT_EQ(callback->callCount(), 0u);
            rig.scanner->imagePickerControllerDidCancel(*picker);
            EXPECT_EQ(Rig::answer(*callback), failureAnswer("USER_DISMISSED", "The user canceled the operation."));
        } else if (c.expected == "documents") {
            auto answer = Rig::answer(*callback);
            // A blank page is a success: one document with empty text and no blocks, not an empty
            // list of documents.
            EXPECT_EQ(answer, JSON::array({JSON::array({{{"text", ""}, {"blocks", JSON::array()}}}), nullptr}));
        } else {
            EXPECT_EQ(Rig::answer(*callback), c.expected);
            // A refusal has to come before any picker is put in front of the user.
            EXPECT_TRUE(rig.presented.empty());
        }
        auto entries = rig.logger->entries();
        // Asserted, since front() and back() are undefined on an empty vector.
        ASSERT_FALSE(entries.empty());
        EXPECT_EQ(entries.front(), "start " + c.task);
        // Matched by prefix because a failed task ends with its code, as in "end ScanFromImage
        // [INVALID_INPUT_IMAGE]".
        EXPECT_THAT(entries.back(), ::testing::StartsWith("end " + c.task));
    }
}

// No permission check is installed here, so the device's own prompt decides and has to store its
// answer.
TEST_F(DocumentScannerTest, DefaultPromptsRecordTheAnswerAsTheDeviceStatus) {
    for (bool granted : {false, true}) {
        resetDevice();
        MediaAuthorization::setPromptAnswer(MediaCapability::photoLibrary, granted);
        driver.settle();
        Rig rig(presentOverHost());
        auto callback = rig.scan(JSON{{"imageSource", "PHOTO_LIBRARY"}, {"permissionRationaleText", "unused"}});
        // A denied scan presents nothing, and waiting for its picker would run into the time
        // limit.
        if (granted) {
            auto picker = rig.awaitPicker();
            driver.settle();
            rig.scanner->imagePickerControllerDidCancel(*picker);
        }
        // The content does not matter here. Waiting for the answer makes sure that the prompt has
        // been dealt with before the status is read.
        Rig::answer(*callback);
        EXPECT_EQ(DeviceAuthorization::status(PermissionType::photoLibrary), granted ? 3 : 2);
    }
}

TEST_F(DocumentScannerTest, TheHostPromptGetsTheRationaleAndTheCheckGetsTheTaskName) {
    Rig rig(presentOverHost());
    // The checks write to these locals by reference while the scan runs, so they are read after
    // the answer has arrived.
    std::optional<JSON> context;
    std::vector<std::optional<std::string>> rationales;
    rig.scanner->setEnablementCheck([&](const auto& given, auto completion) {
        context = given;
        completion(EnablementCheckResult::success());
    });
    rig.scanner->setPermissionCheck([&](const auto& permissions, const auto& rationale, auto completion) {
        EXPECT_EQ(permissions, std::vector<PermissionType>{PermissionType::photoLibrary});
        rationales.push_back(rationale);
        // The completion carries no verdict, so the check leaves its outcome in the device status.
        // Status 4 opens the picker just as 3 does in the other tests.
        DeviceAuthorization::setStatus(PermissionType::photoLibrary, 4);
        completion();
    });
    auto callback = rig.scan(JSON{{"imageSource", "PHOTO_LIBRARY"}, {"permissionRationaleText", "To read receipts"}});
    auto picker = rig.awaitPicker();
    driver.settle();
    rig.scanner->imagePickerControllerDidCancel(*picker);
    Rig::answer(*callback);
    // A single entry also shows that the permission check was asked once.
    EXPECT_EQ(rationales, std::vector<std::optional<std::string>>{"To read receipts"});
    EXPECT_EQ(context, (JSON{{"PluginTaskName", "ScanFromPhotoLibrary"}}));
}

// The enablement check blocks the scanner's own queue, never the caller: the bound call returns while
// the host has not answered.
TEST_F(DocumentScannerTest, TheBoundCallReturnsWhileTheChecksRun) {
    // An inline image needs no picker, so this Rig has no presenter.
    Rig rig;
    std::promise<void> release;
    // A plain future can only be moved. The shared one can be copied into the check.
    auto released = release.get_future().share();
    rig.scanner->setEnablementCheck([released](const auto&, auto completion) {
        // If the check ran on the calling thread, scan below would never return, because the
        // release comes after it.
        released.wait();
        completion(EnablementCheckResult::success());
    });
    auto callback = rig.scan(inputImage(fixtureBase64("blank-page.png")));
    EXPECT_EQ(callback->callCount(), 0u);
    // Must come before the wait for the answer, which would otherwise time out with the check
    // still blocked.
    release.set_value();
    EXPECT_EQ(Rig::answer(*callback)[1], nullptr);
}

// A frame may touch the right and bottom edges but must have an area: x 200 with width 95 passes
// in a picture 295 wide, width 96 does not.
bool inside(const JSON& frame, double width, double height) {
    return frame["x"] >= 0 && frame["y"] >= 0 && frame["width"] > 0 && frame["height"] > 0 &&
           frame["x"].get<double>() + frame["width"].get<double>() <= width &&
           frame["y"].get<double>() + frame["height"].get<double>() <= height;
}

// Every frame of the document lies in a width x height picture, every item has four corners.
void expectGeometry(const JSON& document, double width, double height) {
    // A document without blocks passes unchecked, so callers also look at the text or the blocks
    // themselves.
    for (const auto& block : document["blocks"]) {
        EXPECT_TRUE(inside(block["frame"], width, height)) << block["frame"];
        EXPECT_EQ(block["cornerPoints"].size(), 4u);
        for (const auto& line : block["lines"]) {
            EXPECT_TRUE(inside(line["frame"], width, height)) << line["frame"];
            for (const auto& element : line["elements"]) {
                EXPECT_TRUE(inside(element["frame"], width, height)) << element["frame"];
                EXPECT_EQ(element["cornerPoints"].size(), 4u);
            }
        }
    }
}

TEST_F(DocumentScannerTest, PrintedEnglishGivesOneDocumentWithItsWordsAndNoImageBytes) {
    Rig rig;
    JSON options = inputImage(fixtureBase64("printed-english.png"));
    // Asked for on purpose: an inline image gets no imageBytes key even then, whereas a picked
    // photo does.
    options["returnImageBytes"] = true;
    // The temporary callback lives until the end of this statement, and so through the whole wait.
    auto answer = Rig::answer(*rig.scan(options));
    // Asserted because a failure has null in the first place, and the lines below index into it.
    ASSERT_EQ(answer[1], nullptr);
    ASSERT_EQ(answer[0].size(), 1u);
    const JSON& document = answer[0][0];
    EXPECT_FALSE(document.contains("imageBytes"));
    EXPECT_THAT(document["text"].get<std::string>(), ::testing::HasSubstr("quick brown fox"));
    ASSERT_FALSE(document["blocks"].empty());
    EXPECT_EQ(document["blocks"][0]["recognizedLangCodes"], JSON::array({"en"}));
    expectGeometry(document, 295, 129);
    // Compares the complete log in order, so an extra or missing line fails the test too.
    EXPECT_THAT(rig.logger->entries(),
                ElementsAre("start ScanFromImage", "INFO ScanFromImage: Successfully scanned 1 documents using ScanFromImage",
                            "end ScanFromImage"));
}

// The JPEG stores its pixels 129 wide and has an orientation that turns them to 295 by 129. Text
// and frames are expected in the turned picture.
TEST_F(DocumentScannerTest, ATurnedJpegIsReadUpright) {
    Rig rig;
    auto answer = Rig::answer(*rig.scan(inputImage(fixtureBase64("printed-english-orientation6.jpg"))));
    ASSERT_EQ(answer[1], nullptr);
    const JSON& document = answer[0][0];
    EXPECT_THAT(document["text"].get<std::string>(), ::testing::HasSubstr("lazy dog"));
    expectGeometry(document, 295, 129);
    const JSON& line = document["blocks"][0]["lines"][0]["frame"];
    EXPECT_GT(line["width"].get<int>(), 129);  // wider than the stored picture: the frames are upright
}

TEST_F(DocumentScannerTest, TheKoreanHintReadsHangul) {
    // Reads one picture with both hints. The LATIN half shows that it is the hint that brings out
    // the Hangul.
    for (const auto& [hint, readsHangul] : {std::pair{"KOREAN", true}, std::pair{"LATIN", false}}) {
        Rig rig;
        JSON options = inputImage(fixtureBase64("korean-line.png"));
        options["scriptHint"] = hint;
        auto answer = Rig::answer(*rig.scan(options));
        // The wrong hint is still a success, with other text, so both rounds expect no error.
        ASSERT_EQ(answer[1], nullptr) << answer;
        const auto text = answer[0][0]["text"].get<std::string>();
        EXPECT_EQ(text.find("한국어") != std::string::npos, readsHangul) << hint << ": " << text;
    }
}

// Bytes from web content are bounded before anything is decoded; bytes that pass the bounds but do not
// decode are refused on the main queue.
TEST_F(DocumentScannerTest, UntrustedInlineImagesAreRefused) {
    // Rewrites the size stated in a small JPEG's header and leaves the pixel data alone, so a huge
    // picture is claimed without building one.
    auto withFrameSize = [](int width, int height) {
        auto jpeg = fixtureBytes("printed-english-orientation6.jpg");
        // FF C0 marks the start of a baseline JPEG frame. Two length bytes and one precision byte
        // follow it, so the size begins five bytes after the marker. The fixture must contain such
        // a frame.
        const auto frame = jpeg.find("\xFF\xC0");
        // JPEG puts the height before the width, high byte first: 9000 wide and 100 high becomes
        // 00 64 23 28.
        const char size[] = {char(height >> 8), char(height & 0xFF), char(width >> 8), char(width & 0xFF)};
        // The explicit length keeps zero bytes. A height of 100 starts with one, which would end a
        // plain C string at once.
        jpeg.replace(frame + 5, 4, std::string(size, 4));
        return platform::foundation::base64Encoded(jpeg);
    };
    // Each size breaks one bound. 9000 x 100 is just 900,000 pixels, so its width is what counts,
    // while 8000 x 5001 is 40,008,000 pixels, barely over the area. The long entry has 16,777,220
    // characters, a multiple of four, so it is still well-formed Base64.
    const std::pair<std::string, std::string> cases[] = {
        {"over 16 MiB", std::string(16 * 1024 * 1024 + 4, 'A')},
        {"9000 pixels wide", withFrameSize(9000, 100)},
        {"over 40 megapixels", withFrameSize(8000, 5001)},
        {"no image header", platform::foundation::base64Encoded("just some text")},
        {"truncated PNG", fixtureBase64("truncated.png")},
    };
    for (const auto& [name, entry] : cases) {
        Rig rig;
        // The bounds and the decoder give the same code and message, so a caller cannot tell which
        // of them refused the image.
        EXPECT_EQ(Rig::answer(*rig.scan(inputImage(entry))), failureAnswer("INVALID_INPUT_IMAGE", "Invalid input image."))
            << name;
    }
}

TEST_F(DocumentScannerTest, AFailureIsLoggedEndsTheTaskAndIsAnsweredOnce) {
    Rig rig;
    auto callback = rig.scan(JSON{{"imageSource", "INPUT_IMAGE"}});
    // Compares the serialised text, which also pins the order of the keys: code before message.
    EXPECT_EQ(Rig::answer(*callback).dump(),
              R"([null,{"code":"INVALID_INPUT_IMAGE","message":"Invalid input image."}])");
    EXPECT_THAT(rig.logger->entries(),
                ElementsAre("start ScanFromImage", "ERROR ScanFromImage: Invalid input image. [INVALID_INPUT_IMAGE]",
                            "end ScanFromImage [INVALID_INPUT_IMAGE]"));
    // Gives a stray second answer time to be queued. The drain then runs it, since a call still in
    // the queue would not be counted.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    platform::dispatch::MainQueue::drain();
    EXPECT_EQ(callback->callCount(), 1u);
}

TEST_F(DocumentScannerTest, AScanWhileAnotherIsUnansweredIsRefusedAndTheFirstGoesOn) {
    DeviceAuthorization::setStatus(PermissionType::photoLibrary, 3);
    Rig rig(presentOverHost());
    auto first = rig.scan(JSON{{"imageSource", "PHOTO_LIBRARY"}});
    auto picker = rig.awaitPicker();
    driver.settle();
    // The image is valid, so the refusal can only come from the scan in progress.
    auto second = rig.scan(inputImage(fixtureBase64("blank-page.png")));
    // Checked without a drain: the refusal is answered inside the call itself.
    ASSERT_EQ(second->callCount(), 1u);
    EXPECT_EQ(*second->lastValue(), failureAnswer("UNKNOWN_REASON", "A scan is already in progress."));
    EXPECT_EQ(first->callCount(), 0u);
    rig.scanner->imagePickerControllerDidCancel(*picker);
    EXPECT_EQ(Rig::answer(*first), failureAnswer("USER_DISMISSED", "The user canceled the operation."));
    rig.scanner->imagePickerControllerDidCancel(*picker);  // a late report of the same picker answers nothing
    EXPECT_EQ(first->callCount(), 1u);
    EXPECT_EQ(second->callCount(), 1u);
    // The refused scan is logged as a complete task of its own, between the start and the end of
    // the first.
    EXPECT_THAT(rig.logger->entries(),
                ElementsAre("start ScanFromPhotoLibrary", "start ScanFromImage",
                            "ERROR ScanFromImage: A scan is already in progress. [UNKNOWN_REASON]",
                            "end ScanFromImage [UNKNOWN_REASON]",
                            "ERROR ScanFromPhotoLibrary: The user canceled the operation. [USER_DISMISSED]",
                            "end ScanFromPhotoLibrary [USER_DISMISSED]"));
}

// A presenter that shows nothing (the host is presenting already) must not leave the scan waiting, nor
// the next scan refused.
TEST_F(DocumentScannerTest, APickerThatIsNotShownIsAnsweredAndFreesTheSlot) {
    DeviceAuthorization::setStatus(PermissionType::photoLibrary, 3);
    // Occupies the host, so that the picker presented over it later does not appear.
    host->present(platform::ui::make<platform::ui::ViewController>(), false);
    driver.settle();
    Rig rig(presentOverHost());
    EXPECT_EQ(Rig::answer(*rig.scan(JSON{{"imageSource", "PHOTO_LIBRARY"}})),
              failureAnswer("UNKNOWN_REASON", "The image picker could not be shown."));
    // Getting this scan's own error, and not "A scan is already in progress.", proves that the
    // slot is free again.
    EXPECT_EQ(Rig::answer(*rig.scan(JSON{{"imageSource", "INPUT_IMAGE"}})),
              failureAnswer("INVALID_INPUT_IMAGE", "Invalid input image."));
}

// Nothing keeps a plugin alive but its bridge and its unanswered scan: the host's throw-away instances go.
TEST_F(DocumentScannerTest, APluginGoesWhenItsBridgeAndItsScansAreDone) {
    // Weak pointers observe the scanners without keeping them alive.
    std::weak_ptr<DocumentScanner> unused, scanned;
    {
        Rig rig;
        unused = rig.scanner;
    }
    EXPECT_TRUE(unused.expired());
    {
        Rig rig;
        scanned = rig.scanner;
        auto callback = rig.scan(inputImage(fixtureBase64("blank-page.png")));
        // The connection goes first because it was built on a reference to the scanner. After both
        // resets the test holds no strong pointer to it.
        rig.connection.reset();
        rig.scanner.reset();
        EXPECT_FALSE(scanned.expired()) << "the unanswered scan holds its plugin";
        // Delivering the answer ends the scan's hold on its plugin.
        Rig::answer(*callback);
    }
    // The last reference may be dropped shortly after the answer, so the test waits for it instead
    // of checking once.
    drainUntil([&] { return scanned.expired(); });
}

TEST_F(DocumentScannerTest, ARecogniserThatCannotStartOrAnEmptyPictureIsAnUnknownReason) {
    auto empty = std::filesystem::temp_directory_path() / "document-scanner-no-data";
    std::filesystem::create_directories(empty);
    // Tesseract looks for its language data under this variable, and an empty folder makes it find
    // none. The setting affects the whole process, so it is removed as soon as the answer is in,
    // before anything is compared.
    setenv("TESSDATA_PREFIX", empty.c_str(), 1);
    Rig rig(presentOverHost());
    JSON options = inputImage(fixtureBase64("blank-page.png"));
    // This hint asks for the "jpn" data named in the expected message.
    options["scriptHint"] = "JAPANESE";
    auto answer = Rig::answer(*rig.scan(options));
    unsetenv("TESSDATA_PREFIX");
    EXPECT_EQ(answer, failureAnswer("UNKNOWN_REASON", "The text recognition data \"jpn\" is not installed."));

    DeviceAuthorization::setStatus(PermissionType::photoLibrary, 3);
    auto callback = rig.scan(JSON{{"imageSource", "PHOTO_LIBRARY"}});
    auto picker = rig.awaitPicker();
    driver.settle();
    // Reports directly to the scanner, because an image without pixels does not come from tapping
    // a photo.
    rig.scanner->imagePickerControllerDidFinishPickingMediaWithInfo(
        *picker, {{platform::media::ImagePickerInfoKey::originalImage, platform::ui::Image()}});
    EXPECT_EQ(Rig::answer(*callback), failureAnswer("UNKNOWN_REASON", "Invalid data returned."));
}

TEST_F(DocumentScannerTest, OptionsThatDoNotDecodeNeverReachThePlugin) {
    Rig rig;
    auto callback = rig.scan(JSON{{"imageSource", "SCANNER"}});
    // Already answered when scan returns, with no drain in between.
    ASSERT_EQ(callback->callCount(), 1u);
    // This answer is a plain object with a code, not the [null, error] pair that the scanner
    // gives.
    EXPECT_EQ((*callback->lastValue())["code"], "INVALID_ARGUMENTS");
    EXPECT_TRUE(rig.logger->entries().empty());
}

// The picker presented over a window and used as a user would.
class DocumentScannerPickerTest : public DocumentScannerTest {
protected:
    void SetUp() override {
        // Has to come first, because it sets the permission statuses back to 0 and would undo the
        // grants below.
        DocumentScannerTest::SetUp();
        addToPhotoLibrary("printed-english-orientation6.jpg", "a-receipt.jpg");
        // Comes after addToPhotoLibrary, which creates the folder. The temporary stream closes at
        // the end of the statement, so the file is complete before a picker lists it. Of the two
        // names, "a-receipt.jpg" is photo 0 and "b-broken.png" photo 1.
        std::ofstream(platform::media::PhotoLibrary::folder() / "b-broken.png") << "no picture";
        DeviceAuthorization::setStatus(PermissionType::photoLibrary, 3);
        DeviceAuthorization::setStatus(PermissionType::camera, 3);
    }

    // Returns with the picker on screen and the scan unanswered. Options that lead to no picker
    // make the wait throw.
    std::shared_ptr<RecordingCallback> scanAndShowPicker(const JSON& options) {
        auto callback = rig.scan(options);
        rig.awaitPicker();
        driver.settle();
        return callback;
    }
    // The control has to be on screen, as the result of find is used unchecked.
    void tap(const std::string& identifier) { driver.tap(*driver.find(identifier)); }

    // Initialised after the base fixture, so the host exists, and destroyed before it.
    Rig rig{presentOverHost()};
};

TEST_F(DocumentScannerPickerTest, APickedPhotoGivesItsTextAndThePictureAsTaken) {
    auto callback = scanAndShowPicker(JSON{{"imageSource", "PHOTO_LIBRARY"}, {"returnImageBytes", true}});
    tap("imagePicker.photo.0");
    auto answer = Rig::answer(*callback);
    ASSERT_EQ(answer[1], nullptr) << answer;
    const JSON& document = answer[0][0];
    EXPECT_THAT(document["text"].get<std::string>(), ::testing::HasSubstr("quick brown fox"));
    expectGeometry(document, 295, 129);
    const auto imageBytes = document["imageBytes"].get<std::string>();
    ASSERT_TRUE(imageBytes.starts_with("data:image/jpeg;base64,"));
    // 23 is the length of "data:image/jpeg;base64,".
    auto jpeg = platform::foundation::base64Decoded(imageBytes.substr(23));
    ASSERT_TRUE(jpeg);
    auto taken = platform::ui::ImageCodec::decode(*jpeg);
    ASSERT_TRUE(taken);
    // The picture comes back as taken: 129 pixels wide in storage, with an orientation that makes
    // its displayed size 295 by 129. Text and frames were still read upright.
    EXPECT_EQ(taken->orientation(), platform::ui::ImageOrientation::right);
    EXPECT_EQ(taken->pixels()->width, 129);
    EXPECT_EQ(taken->size(), (platform::ui::Size{295, 129}));
    // The answer can arrive while the picker is still closing, so the host is checked after the
    // animation.
    driver.settle();
    EXPECT_EQ(host->presentedViewController(), nullptr);
}

TEST_F(DocumentScannerPickerTest, WithoutAskingForItThereIsNoImageBytesKey) {
    auto callback = scanAndShowPicker(JSON{{"imageSource", "PHOTO_LIBRARY"}, {"returnImageBytes", false}});
    tap("imagePicker.photo.0");
    auto answer = Rig::answer(*callback);
    ASSERT_EQ(answer[1], nullptr) << answer;
    // The key is left out altogether, not set to null or an empty string.
    EXPECT_FALSE(answer[0][0].contains("imageBytes"));
}

TEST_F(DocumentScannerPickerTest, CancelAndSwipeAwayAnswerUserDismissed) {
    auto cancelled = scanAndShowPicker(JSON{{"imageSource", "PHOTO_LIBRARY"}});
    tap("imagePicker.cancel");
    EXPECT_EQ(Rig::answer(*cancelled), failureAnswer("USER_DISMISSED", "The user canceled the operation."));
    // The first picker must be gone before the same host can present the second one.
    driver.settle();
    EXPECT_EQ(host->presentedViewController(), nullptr);

    auto swiped = scanAndShowPicker(JSON{{"imageSource", "PHOTO_LIBRARY"}});
    // The latest controller is the second picker, since scanAndShowPicker waited until two were
    // recorded.
    ASSERT_TRUE(driver.interactiveDismiss(*rig.presented.back()));
    driver.settle();
    EXPECT_EQ(Rig::answer(*swiped), failureAnswer("USER_DISMISSED", "The user canceled the operation."));
    // Closing the second picker must not answer the first scan again.
    EXPECT_EQ(cancelled->callCount(), 1u);
}

TEST_F(DocumentScannerPickerTest, APickThatIsNoPictureIsInvalidData) {
    auto callback = scanAndShowPicker(JSON{{"imageSource", "PHOTO_LIBRARY"}});
    // Photo 1 holds plain text under a .png name. A bad pick is answered with UNKNOWN_REASON,
    // unlike a bad inline image.
    tap("imagePicker.photo.1");
    EXPECT_EQ(Rig::answer(*callback), failureAnswer("UNKNOWN_REASON", "Invalid data returned."));
}

TEST_F(DocumentScannerPickerTest, ACameraShotIsRead) {
    // Done in the test because SetUp's reset detaches any camera.
    platform::media::Camera::attach(kFixtures / "printed-english.png");
    auto callback = scanAndShowPicker(JSON{{"imageSource", "DEVICE_CAMERA"}, {"returnImageBytes", true}});
    tap("imagePicker.shutter");
    auto answer = Rig::answer(*callback);
    ASSERT_EQ(answer[1], nullptr) << answer;
    EXPECT_THAT(answer[0][0]["text"].get<std::string>(), ::testing::HasSubstr("Invoice"));
    EXPECT_TRUE(answer[0][0]["imageBytes"].get<std::string>().starts_with("data:image/jpeg;base64,"));
    // Entry 0 is the start line. at() throws if the log is shorter, where [] would be undefined.
    EXPECT_EQ(rig.logger->entries().at(1), "INFO ScanFromCamera: Successfully scanned 1 documents using ScanFromCamera");
}

}  // namespace
}  // namespace cumulexplugindocumentscanner
