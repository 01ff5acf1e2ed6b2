// One styled text of a layout page (also a record list's title and its empty-list text): shown verbatim in
// the system font of the given size and weight, in the colour of a hexadecimal text, framed to the full
// width with the text at the leading edge; long texts wrap.
//
// Thread safety: an immutable value and pure functions; the body runs on the main thread.
#pragma once

#include "Platform/Declarative/Component.h"
#include "Platform/UI/Font.h"
#include "Ravensel/Export.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace ravensel {

enum class QVFontWeight : std::uint8_t { regular, semibold, bold };

// "regular", "semibold", "bold".
RAVENSEL_EXPORT std::string_view rawValue(QVFontWeight weight);
// The weight whose raw text is `text` (exact case), or nothing.
RAVENSEL_EXPORT std::optional<QVFontWeight> qvFontWeightFromRawValue(std::string_view text);

// The defaults the text adapter applies to missing text properties.
struct QVFontConstants {
    static constexpr std::int64_t defaultSize = 16;
    static constexpr std::string_view defaultWeight = "regular";
    static constexpr std::string_view defaultColor = "#181818";
};

class RAVENSEL_EXPORT QuorvaneText final : public platform::declarative::Component {
public:
    // `color` is hexadecimal text, read with colorFromHex.
    QuorvaneText(std::string text, std::int64_t fontSize, QVFontWeight fontWeight, std::string color);

    const std::string& text() const { return text_; }
    std::int64_t fontSize() const { return fontSize_; }
    QVFontWeight fontWeight() const { return fontWeight_; }
    const std::string& color() const { return color_; }

    // The system font of `size` points and `weight`, default design.
    static platform::ui::Font getFont(std::int64_t size, QVFontWeight weight);

    platform::declarative::Element body(platform::declarative::BuildContext& ctx) const override;

private:
    std::string text_;
    std::int64_t fontSize_;
    QVFontWeight fontWeight_;
    std::string color_;
};

}  // namespace ravensel
