#include "Platform/UI/ImageView.h"

#include "Platform/UI/Internal/MainThread.h"

namespace platform::ui {

ImageView::ImageView(std::optional<Image> image) : image_(std::move(image)) {}

void ImageView::setImage(std::optional<Image> image) {
    internal::requireMainThread();
    image_ = std::move(image);
}

}  // namespace platform::ui
