// A font description: family, size, weight, design and traits. Nothing is shaped or measured; views and
// elements record fonts, and the screen dump shows them.
//
// Thread safety: values; any thread.
#pragma once

#include "Platform/UI/Export.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace platform::ui {

enum class FontWeight : uint8_t { ultraLight, thin, light, regular, medium, semibold, bold, heavy, black };
enum class FontDesign : uint8_t { standard, monospaced, rounded, serif };
enum class TextStyle : uint8_t {
    largeTitle,
    title,
    title2,
    title3,
    headline,
    body,
    callout,
    subheadline,
    footnote,
    caption,
    caption2
};

// The traits a font descriptor carries, as the platform numbers them; a set of bits.
enum class SymbolicTraits : uint32_t { none = 0, italic = 1, bold = 2 };
constexpr SymbolicTraits operator|(SymbolicTraits a, SymbolicTraits b) {
    return SymbolicTraits(uint32_t(a) | uint32_t(b));
}
constexpr bool contains(SymbolicTraits set, SymbolicTraits trait) {
    return (uint32_t(set) & uint32_t(trait)) == uint32_t(trait);
}

class PLATFORM_UI_EXPORT Font {
public:
    static constexpr double labelFontSize = 17;

    static Font system(double size, FontWeight weight = FontWeight::regular, FontDesign design = FontDesign::standard);
    static Font boldSystem(double size);
    // The platform's text styles, at their fixed default sizes ("body" is 17 points, "headline" semibold).
    static Font style(TextStyle style, FontDesign design = FontDesign::standard);
    // The registered font with exactly that family or PostScript name (FontRegistry), at `size`; none
    // when no registered font has the name.
    static std::optional<Font> named(std::string_view name, double size);

    Font bold() const;
    Font italic() const;
    Font withWeight(FontWeight weight) const;
    Font withSize(double size) const;
    // Bold for a weight of bold or more; italic when italic.
    SymbolicTraits traits() const;
    // The same font with `traits` added to its own: bold raises the weight to bold, italic slants it.
    Font withTraits(SymbolicTraits traits) const;

    double pointSize() const { return size_; }
    FontWeight weight() const { return weight_; }
    FontDesign design() const { return design_; }
    bool isItalic() const { return italic_; }
    std::optional<TextStyle> textStyle() const { return style_; }
    // The name of a font made by named(); none for the system fonts.
    const std::optional<std::string>& family() const { return family_; }

    bool operator==(const Font&) const = default;

private:
    Font(double size, FontWeight weight, FontDesign design);

    double size_;
    FontWeight weight_;
    FontDesign design_;
    bool italic_ = false;
    std::optional<TextStyle> style_;
    std::optional<std::string> family_;
};

// Names as dumps show them ("semibold", "body").
PLATFORM_UI_EXPORT const char* fontWeightName(FontWeight weight);
PLATFORM_UI_EXPORT const char* textStyleName(TextStyle style);

}  // namespace platform::ui
