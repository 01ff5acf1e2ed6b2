// Measures and draws texts with pango over a fontconfig set of only the FontRegistry's files and the free
// fonts that stand for the system fonts (sans for the standard and rounded designs, serif, mono), hinting
// off and glyph positions unrounded, so sizes and pixels do not depend on the machine or the scale.
//
// Thread safety: main thread only (one shared engine, made on first use).
#pragma once

#include "Platform/UI/AttributedString.h"
#include "Platform/UI/Color.h"
#include "Platform/UI/Font.h"
#include "Platform/UI/Geometry.h"

#include <cstddef>
#include <optional>
#include <string>

typedef struct _cairo cairo_t;
typedef struct _PangoLayout PangoLayout;
typedef struct _PangoContext PangoContext;
typedef struct _PangoFontMap PangoFontMap;

namespace platform::render::internal {

enum class TextAlign : uint8_t { leading, center, trailing };
// What happens to text past the last line that fits: an ellipsis at its end, start or middle, or a cut.
enum class Overflow : uint8_t { ellipsisEnd, ellipsisStart, ellipsisMiddle, clip };

// How a text looks: the base font and colour (attributed runs override them), the most lines (none: no
// limit), alignment, what overflow does, the space between lines.
struct TextLook {
    ui::Font font = ui::Font::system(17);
    ui::Color color = ui::Color::black();
    std::optional<int> lineLimit;
    TextAlign align = TextAlign::leading;
    Overflow overflow = Overflow::ellipsisEnd;
    double lineSpacing = 0;
};

class TextEngine {
public:
    static TextEngine& shared();
    TextEngine(const TextEngine&) = delete;
    TextEngine& operator=(const TextEngine&) = delete;

    // The size the text takes when wrapped at `width` (none: one line per paragraph) and cut to the lines
    // that fit in `height` (none: the line limit only; always at least one line).
    ui::Size measure(const ui::AttributedString& text, const TextLook& look, std::optional<double> width,
                     std::optional<double> height);
    // Draws the text laid out as measure() would for the box's size, at the box's top left, clipped to it.
    void draw(cairo_t* cairo, const ui::AttributedString& text, const TextLook& look, ui::Rect box);

private:
    TextEngine() = default;
    // The font map over the registry's files; made again when the registry has grown.
    PangoContext* context();
    PangoLayout* layout(const ui::AttributedString& text, const TextLook& look, std::optional<double> width,
                        std::optional<double> height);

    PangoFontMap* fontMap_ = nullptr;
    PangoContext* context_ = nullptr;
    size_t registeredCount_ = 0;
};

}  // namespace platform::render::internal
