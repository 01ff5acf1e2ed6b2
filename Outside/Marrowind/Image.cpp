/*
 * Decodes the bytes to prove they are an image and learn its size, then keeps the bytes without
 * any icon tag.
 */
#include "Outside/Marrowind/Image.h"

#include "Platform/UI/ImageCodec.h"

namespace outside::marrowind {

std::optional<Image> Image::decode(const platform::foundation::Data& data) {
    const auto decoded = platform::ui::ImageCodec::decode(data);
    const auto pixels = decoded ? decoded->pixels() : nullptr;
    if (!pixels) return std::nullopt;
    return Image(data, pixels->width, pixels->height, std::nullopt);
}

}  // namespace outside::marrowind
