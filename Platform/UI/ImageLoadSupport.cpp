/*
 * Turns a loader's completion into a one-shot answer delivered on the main queue, and filters URL
 * texts before a request is made.
 */
#include "Platform/UI/ImageLoadSupport.h"

#include "Platform/Dispatch/DispatchQueue.h"

#include <utility>

namespace platform::ui {

ImageLoadAnswer makeImageLoadAnswer(ImageLoader::Completion completion) {
    // The call and the drop handler below each copy this lambda, so the completion sits behind one
    // shared pointer and its captures are not duplicated.
    auto post = [completion =
                     std::make_shared<ImageLoader::Completion>(std::move(completion))](std::optional<Image> image) {
        dispatch::DispatchQueue::main()->async([completion, image = std::move(image)] {
            if (*completion) (*completion)(image);
        });
    };
    return dispatch::OnceCallback<void(std::optional<Image>)>(post, [post] { post(std::nullopt); }).share();
}

std::optional<foundation::URL> loadableImageURL(std::string_view urlText) {
    auto url = foundation::URL::fromString(urlText);
    if (!url) return std::nullopt;
    const auto scheme = url->scheme();
    if ((scheme != "http" && scheme != "https") || !url->host()) return std::nullopt;
    return url;
}

}  // namespace platform::ui
