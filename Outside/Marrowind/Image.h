// A bitmap image as the design system and its users hold it: the encoded bytes (PNG or JPEG within the
// bounds of platform::ui::ImageCodec) with the pixel size they decode to. Images are made only by decoding
// bytes or by the design system's icon makers, so every Image decodes.
//
// A standard icon drawn by the design system also carries its icon type, and a utility icon its number,
// so that its users (and tests) can tell which icon it is.
//
// Thread safety: an immutable value; `decode` may be called from any thread.
#pragma once

#include "Outside/Marrowind/Export.h"
#include "Platform/Foundation/Data.h"

#include <optional>
#include <utility>

namespace outside::marrowind {

class OUTSIDE_MARROWIND_EXPORT Image {
public:
    // The image the bytes encode; nothing when they are no PNG or JPEG, are truncated, or declare a size
    // over the decoder's bounds (refused from the header, before any pixel is made).
    static std::optional<Image> decode(const platform::foundation::Data& data);

    // The encoded bytes exactly as given to decode (or as the icon maker wrote them).
    const platform::foundation::Data& data() const { return data_; }
    int width() const { return width_; }
    int height() const { return height_; }
    // The standard icon type of an icon drawn by qvdsIconStandard; nothing for any other image.
    const std::optional<int>& standardIconType() const { return standardIconType_; }
    // The icon number of an icon drawn by qvdsIconUtility; nothing for any other image.
    const std::optional<int>& utilityIconNumber() const { return utilityIconNumber_; }

    bool operator==(const Image&) const = default;

private:
    friend std::optional<Image> makeStandardIconImage(platform::foundation::Data png, int side, int type);
    friend std::optional<Image> makeUtilityIconImage(platform::foundation::Data png, int side, int number);

    Image(platform::foundation::Data data, int width, int height, std::optional<int> standardIconType,
          std::optional<int> utilityIconNumber = std::nullopt)
        : data_(std::move(data)),
          width_(width),
          height_(height),
          standardIconType_(standardIconType),
          utilityIconNumber_(utilityIconNumber) {}

    platform::foundation::Data data_;
    int width_ = 0;
    int height_ = 0;
    std::optional<int> standardIconType_;
    std::optional<int> utilityIconNumber_;
};

}  // namespace outside::marrowind
