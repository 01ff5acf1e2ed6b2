// What every image loader does the same way. Internal to the UI library.
//
// The answer of one load: exactly once, posted to the main queue. The first call wins and posts the
// completion with its image; later calls are faults of the loader (reported in builds without NDEBUG).
// An answer let go without a call posts the completion with none, so a load is answered even when its
// loader goes away.
//
// Thread safety: any thread.
#pragma once

#include "Platform/Dispatch/OnceCallback.h"
#include "Platform/Foundation/URL.h"
#include "Platform/UI/ImageLoader.h"

#include <optional>
#include <string_view>

namespace platform::ui {

using ImageLoadAnswer = dispatch::SharedOnceCallback<void(std::optional<Image>)>;

ImageLoadAnswer makeImageLoadAnswer(ImageLoader::Completion completion);

// The URL a load of `urlText` requests: none (and no request) unless it is http or https with a host.
std::optional<foundation::URL> loadableImageURL(std::string_view urlText);

}  // namespace platform::ui
