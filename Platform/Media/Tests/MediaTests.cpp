/*
 * Tests the media services on real image files and drives the picker through a simulated user
 * interface. Library and picker tests run in a temporary data root into which fixture images are
 * copied. The picker fixture presents a picker from a root controller, taps buttons by
 * accessibility identifier and lets the interface settle before a test checks what the recording
 * delegate received. The attached camera and the prompt answers are process-wide, so what one test
 * leaves set is seen by the next.
 */
#include "Platform/Media/Camera.h"
#include "Platform/Media/ImagePickerController.h"
#include "Platform/Media/MediaAuthorization.h"
#include "Platform/Media/PhotoLibrary.h"
#include "Platform/UI/Button.h"
#include "Platform/UI/Make.h"
#include "Platform/UI/PresentationController.h"
#include "Platform/UI/Testing/ApplicationScope.h"
#include "Platform/UI/Testing/Driver.h"
#include "Platform/UI/Window.h"
#include "TestSupport/ContractDoubles/TemporaryDataRoot.h"

#include <gtest/gtest.h>

#include <fstream>
#include <future>
#include <thread>

namespace platform::media {
namespace {

namespace fs = std::filesystem;

const fs::path kFixtures = MEDIA_FIXTURES;

void copyInto(const fs::path& folder, const std::string& fixture, const std::string& name) {
    fs::create_directories(folder);
    fs::copy_file(kFixtures / fixture, folder / name, fs::copy_options::overwrite_existing);
}

TEST(PhotoLibraryTests, ListsPictureFilesByNameAndSkipsOthers) {
    testsupport::TemporaryDataRoot root("media-library");
    // The folder does not exist yet; the first copyInto creates it.
    EXPECT_TRUE(PhotoLibrary::pictures().empty());
    // Checks two things at once: an upper-case extension is accepted, and this file sorts second
    // although it is added first.
    copyInto(PhotoLibrary::folder(), "printed-english.png", "b-page.PNG");
    copyInto(PhotoLibrary::folder(), "korean-line.png", "a-line.jpeg");
    std::ofstream(PhotoLibrary::folder() / "notes.txt") << "not a picture";
    // A directory with a picture's extension must be skipped because it is not a regular file.
    fs::create_directories(PhotoLibrary::folder() / "album.png");
    auto pictures = PhotoLibrary::pictures();
    ASSERT_EQ(pictures.size(), 2u);
    EXPECT_EQ(pictures[0].filename(), "a-line.jpeg");
    EXPECT_EQ(pictures[1].filename(), "b-page.PNG");
    EXPECT_TRUE(PhotoLibrary::image(pictures[1]));
    // Decoding does not look at the extension: the text file is opened and read, and fails only in
    // the codec.
    EXPECT_FALSE(PhotoLibrary::image(PhotoLibrary::folder() / "notes.txt"));
}

TEST(CameraTests, NoCameraUntilOneIsAttached) {
    EXPECT_FALSE(Camera::isAvailable());
    EXPECT_FALSE(Camera::shoot());
    Camera::attach(kFixtures / "printed-english.png");
    // attach names no device, yet the front camera is available, since the device argument is
    // ignored.
    EXPECT_TRUE(ImagePickerController::isCameraDeviceAvailable(ImagePickerCameraDevice::front));
    auto shot = Camera::shoot();
    ASSERT_TRUE(shot);
    EXPECT_EQ(shot->size(), (ui::Size{295, 129}));
    // The attached picture is static and would otherwise stay attached for later tests.
    Camera::detach();
    EXPECT_FALSE(Camera::isAvailable());
}

TEST(MediaAuthorizationTests, RequestAnswersAsTheSettingSaysOffTheCallingThread) {
    // Ending with false also puts the setting back to its initial value.
    for (bool granted : {true, false}) {
        MediaAuthorization::setPromptAnswer(MediaCapability::photoLibrary, granted);
        std::promise<std::pair<bool, std::thread::id>> answer;
        MediaAuthorization::requestAccess(MediaCapability::photoLibrary, [&](bool given) {
            answer.set_value({given, std::this_thread::get_id()});
        });
        // get() blocks until the completion has set the value, so the promise captured by
        // reference still exists when the callback uses it.
        auto [given, thread] = answer.get_future().get();
        EXPECT_EQ(given, granted);
        EXPECT_NE(thread, std::this_thread::get_id());
    }
    // Changing the photo library's answer must leave the camera's alone, as each has its own flag.
    EXPECT_FALSE(MediaAuthorization::promptAnswer(MediaCapability::camera));
}

// Records what a picker reports, and dismisses it on a pick or a cancel as a real delegate does.
class RecordingPickerDelegate : public ImagePickerControllerDelegate, public ui::AdaptivePresentationControllerDelegate {
public:
    void imagePickerControllerDidFinishPickingMediaWithInfo(ImagePickerController& picker,
                                                             const ImagePickerInfo& info) override {
        picks.push_back(info);
        picker.dismiss(true);
    }
    void imagePickerControllerDidCancel(ImagePickerController& picker) override {
        ++cancels;
        picker.dismiss(true);
    }
    // Counts only dismissals by the user; the dismiss(true) calls above do not arrive here, which
    // the cancel test checks with a count of 0.
    void presentationControllerDidDismiss(ui::PresentationController&) override { ++swipes; }

    std::vector<ImagePickerInfo> picks;
    int cancels = 0, swipes = 0;
};

class ImagePickerTest : public ::testing::Test {
protected:
    void SetUp() override {
        scope.window()->setRootViewController(presenter);
        driver.settle();
        copyInto(PhotoLibrary::folder(), "printed-english.png", "page.png");
        // "broken.jpg" sorts before "page.png", so photo 0 is the file that cannot be decoded and
        // photo 1 is the real picture.
        std::ofstream(PhotoLibrary::folder() / "broken.jpg") << "no picture";
    }
    void TearDown() override { Camera::detach(); }

    std::shared_ptr<ImagePickerController> present(ImagePickerSourceType source) {
        auto picker = ui::make<ImagePickerController>();
        // Must be set before presenting, because loading the view reads it to choose the buttons.
        picker->sourceType = source;
        picker->delegate = delegate;
        presenter->present(picker, true);
        picker->presentationController()->delegate = delegate;
        driver.settle();
        return picker;
    }
    void tap(const std::string& identifier) {
        auto view = driver.find(identifier);
        // A failed ASSERT returns from tap alone; the calling test carries on with its next
        // statement.
        ASSERT_TRUE(view) << identifier;
        driver.tap(*view);
        driver.settle();
    }

    // Declared first, so the temporary root is in place before the application scope is made and
    // outlasts it, as members are destroyed in reverse order.
    testsupport::TemporaryDataRoot root{"media-picker"};
    ui::testing::ApplicationScope scope;
    ui::testing::Driver driver{scope};
    std::shared_ptr<ui::ViewController> presenter = ui::make<ui::ViewController>();
    std::shared_ptr<RecordingPickerDelegate> delegate = std::make_shared<RecordingPickerDelegate>();
};

TEST_F(ImagePickerTest, PickingALibraryPhotoReportsItsPicture) {
    present(ImagePickerSourceType::photoLibrary);
    EXPECT_TRUE(driver.find("imagePicker.photo.0"));
    EXPECT_TRUE(driver.findAll("imagePicker.shutter").empty());
    tap("imagePicker.photo.1");
    ASSERT_EQ(delegate->picks.size(), 1u);
    ASSERT_TRUE(delegate->picks[0].count(ImagePickerInfoKey::originalImage));
    EXPECT_EQ(delegate->picks[0].at(ImagePickerInfoKey::originalImage).size(), (ui::Size{295, 129}));
    // The picker is gone because the recording delegate dismissed it on the pick.
    EXPECT_EQ(presenter->presentedViewController(), nullptr);
}

TEST_F(ImagePickerTest, PickingAFileThatIsNoPictureReportsAnEmptyInfo) {
    present(ImagePickerSourceType::photoLibrary);
    tap("imagePicker.photo.0");
    ASSERT_EQ(delegate->picks.size(), 1u);
    EXPECT_TRUE(delegate->picks[0].empty());
}

TEST_F(ImagePickerTest, CancelAndSwipeAwayEachReportOnce) {
    present(ImagePickerSourceType::photoLibrary);
    tap("imagePicker.cancel");
    EXPECT_EQ(delegate->cancels, 1);
    EXPECT_EQ(delegate->swipes, 0);
    auto picker = present(ImagePickerSourceType::photoLibrary);
    EXPECT_TRUE(driver.interactiveDismiss(*picker));
    driver.settle();
    EXPECT_EQ(delegate->swipes, 1);
    // Still 1 from the first picker: swiping the second one away is not reported as a cancel.
    EXPECT_EQ(delegate->cancels, 1);
    EXPECT_TRUE(delegate->picks.empty());
}

TEST_F(ImagePickerTest, TheCameraShutterReportsTheShot) {
    Camera::attach(kFixtures / "korean-line.png");
    present(ImagePickerSourceType::camera);
    EXPECT_TRUE(driver.findAll("imagePicker.photo.0").empty());
    tap("imagePicker.shutter");
    ASSERT_EQ(delegate->picks.size(), 1u);
    // 259 by 90 is the attached picture's size. The library's page.png is 295 by 129, so the image
    // must have come from the camera.
    EXPECT_EQ(delegate->picks[0].at(ImagePickerInfoKey::originalImage).size(), (ui::Size{259, 90}));
}

}  // namespace
}  // namespace platform::media
