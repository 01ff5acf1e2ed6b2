/*
 * Builds the picker's screen as a vertical stack of buttons and turns their taps into delegate
 * calls. When the view loads, Cancel comes first, followed by a shutter for the camera source or
 * one button per library picture otherwise. Picks and shots both end in finish, which wraps the
 * image for the delegate, while cancel reports directly. The source type is read only as the view
 * loads, so it must be set before then.
 */
#include "Platform/Media/ImagePickerController.h"

#include "Platform/Media/Camera.h"
#include "Platform/Media/PhotoLibrary.h"
#include "Platform/UI/Button.h"
#include "Platform/UI/Make.h"
#include "Platform/UI/StackView.h"

namespace platform::media {

namespace {

std::shared_ptr<ui::Button> button(const std::string& title, const std::string& identifier,
                                   std::function<void()> action) {
    auto button = ui::make<ui::Button>(ui::ButtonType::system);
    button->setTitle(title);
    button->accessibility().identifier = identifier;
    button->addAction(ui::ControlEvents::touchUpInside, [action = std::move(action)](ui::Control&, ui::ControlEvents) {
        action();
    });
    return button;
}

}  // namespace

bool ImagePickerController::isCameraDeviceAvailable(ImagePickerCameraDevice) { return Camera::isAvailable(); }

void ImagePickerController::viewDidLoad() {
    view()->setBackgroundColor(ui::Color::white());
    std::vector<std::shared_ptr<ui::View>> rows{cancelButton()};
    if (sourceType == ImagePickerSourceType::camera) {
        rows.push_back(shutterButton());
    } else {
        auto pictures = pictureButtons();
        rows.insert(rows.end(), pictures.begin(), pictures.end());
    }
    auto stack = ui::make<ui::StackView>(rows);
    stack->axis = ui::Axis::vertical;
    stack->setFrame(view()->bounds());
    view()->addSubview(stack);
}

std::shared_ptr<ui::View> ImagePickerController::cancelButton() {
    // The weak pointer keeps the button's action from owning the controller whose view holds the
    // button. A tap after the controller is gone does nothing.
    std::weak_ptr<ViewController> weak = weak_from_this();
    return button("Cancel", "imagePicker.cancel", [weak] {
        if (auto self = std::static_pointer_cast<ImagePickerController>(weak.lock())) self->cancel();
    });
}

std::vector<std::shared_ptr<ui::View>> ImagePickerController::pictureButtons() {
    std::vector<std::shared_ptr<ui::View>> buttons;
    std::weak_ptr<ViewController> weak = weak_from_this();
    // The list is taken once, as the view loads, so files added later get no button. A file is
    // decoded only when tapped, so one that cannot be decoded is still offered.
    const auto pictures = PhotoLibrary::pictures();
    for (size_t index = 0; index < pictures.size(); ++index) {
        buttons.push_back(button(pictures[index].filename().string(), "imagePicker.photo." + std::to_string(index),
                                 [weak, file = pictures[index]] {
                                     auto self = std::static_pointer_cast<ImagePickerController>(weak.lock());
                                     if (self) self->finish(PhotoLibrary::image(file));
                                 }));
    }
    return buttons;
}

std::shared_ptr<ui::View> ImagePickerController::shutterButton() {
    std::weak_ptr<ViewController> weak = weak_from_this();
    return button("Take Photo", "imagePicker.shutter", [weak] {
        if (auto self = std::static_pointer_cast<ImagePickerController>(weak.lock())) self->finish(Camera::shoot());
    });
}

void ImagePickerController::finish(const std::optional<ui::Image>& image) {
    ImagePickerInfo info;
    // A missing image leaves the map empty but the delegate is still called. Camera::shoot also
    // gives none when no camera is attached, so a shutter tap then reports an empty info too.
    if (image) info.emplace(ImagePickerInfoKey::originalImage, *image);
    if (auto receiver = delegate.lock()) receiver->imagePickerControllerDidFinishPickingMediaWithInfo(*this, info);
}

void ImagePickerController::cancel() {
    if (auto receiver = delegate.lock()) receiver->imagePickerControllerDidCancel(*this);
}

}  // namespace platform::media
