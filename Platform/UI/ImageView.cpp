/*
 * Stores the optional image that the view shows; replacing it first asserts the main thread.
 */
#include "Platform/UI/ImageView.h"

#include "Platform/Dispatch/QueueAssertion.h"

namespace platform::ui {

ImageView::ImageView(std::optional<Image> image) : image_(std::move(image)) {}

void ImageView::setImage(std::optional<Image> image) {
    DISPATCH_ASSERT_MAIN_THREAD();
    image_ = std::move(image);
}

}  // namespace platform::ui
