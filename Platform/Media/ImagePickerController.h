// The system image picker: a screen that lists the photo library's pictures (source photoLibrary) or
// shows the camera's shutter (source camera), with a Cancel button. A pick or a shot reports the
// picture to the delegate as the original image (an empty info when the file is no image); Cancel
// reports a cancel. Neither dismisses the picker: the delegate does. A user's swipe-away is reported to
// the delegate of the picker's presentation controller, as for any presented controller.
//
// Accessibility identifiers: "imagePicker.cancel", "imagePicker.photo.<n>" for the n-th picture (from
// 0, in the library's order, titled with the file name), "imagePicker.shutter".
//
// Ownership: made with platform::ui::make; holds its delegate weakly.
//
// Thread safety: main queue only.
#pragma once

#include "Platform/Media/Export.h"
#include "Platform/UI/Image.h"
#include "Platform/UI/ViewController.h"

#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace platform::media {

class ImagePickerController;

enum class ImagePickerSourceType { photoLibrary, camera };
enum class ImagePickerCameraDevice { rear, front };
enum class ImagePickerInfoKey { originalImage, editedImage };
using ImagePickerInfo = std::map<ImagePickerInfoKey, ui::Image>;

class PLATFORM_MEDIA_EXPORT ImagePickerControllerDelegate {
public:
    virtual ~ImagePickerControllerDelegate() = default;
    virtual void imagePickerControllerDidFinishPickingMediaWithInfo(ImagePickerController& picker,
                                                                     const ImagePickerInfo& info) = 0;
    virtual void imagePickerControllerDidCancel(ImagePickerController& picker) = 0;
};

class PLATFORM_MEDIA_EXPORT ImagePickerController : public ui::ViewController {
public:
    // Whether the device has the camera `device` (the one attached camera serves both).
    static bool isCameraDeviceAvailable(ImagePickerCameraDevice device);

    ImagePickerSourceType sourceType = ImagePickerSourceType::photoLibrary;
    std::weak_ptr<ImagePickerControllerDelegate> delegate;

    void viewDidLoad() override;
    std::string debugName() const override { return "ImagePickerController"; }

private:
    std::shared_ptr<ui::View> cancelButton();
    std::vector<std::shared_ptr<ui::View>> pictureButtons();
    std::shared_ptr<ui::View> shutterButton();
    void finish(const std::optional<ui::Image>& image);
    void cancel();
};

}  // namespace platform::media
