/*
 * Makes font descriptions from a size and weight, a text style or a registered name, and derives
 * variants by changing a copy, so the source font is never altered. Text styles and weight names
 * come from tables indexed by their enums, so the order of entries must follow the enum's.
 */
#include "Platform/UI/Font.h"

#include "Platform/UI/FontRegistry.h"

#include <array>

namespace platform::ui {

namespace {

struct TextStyleEntry {
    const char* name;
    double size;
    FontWeight weight;
};

// Indexed by TextStyle.
constexpr std::array<TextStyleEntry, 11> kTextStyles{{
    {"largeTitle", 34, FontWeight::regular},
    {"title", 28, FontWeight::regular},
    {"title2", 22, FontWeight::regular},
    {"title3", 20, FontWeight::regular},
    {"headline", 17, FontWeight::semibold},
    {"body", 17, FontWeight::regular},
    {"callout", 16, FontWeight::regular},
    {"subheadline", 15, FontWeight::regular},
    {"footnote", 13, FontWeight::regular},
    {"caption", 12, FontWeight::regular},
    {"caption2", 11, FontWeight::regular},
}};

// In FontWeight order, lightest first; traits() and withTraits() rely on that same enum order when
// they compare weights.
constexpr std::array<const char*, 9> kWeightNames{"ultraLight", "thin", "light", "regular", "medium",
                                                  "semibold",   "bold", "heavy", "black"};

}  // namespace

Font::Font(double size, FontWeight weight, FontDesign design) : size_(size), weight_(weight), design_(design) {}

Font Font::system(double size, FontWeight weight, FontDesign design) { return Font(size, weight, design); }

Font Font::boldSystem(double size) { return Font(size, FontWeight::bold, FontDesign::standard); }

Font Font::style(TextStyle style, FontDesign design) {
    const auto& entry = kTextStyles.at(size_t(style));
    Font font(entry.size, entry.weight, design);
    // The style is part of equality, so style(body) differs from system(17) though size and weight
    // agree.
    font.style_ = style;
    return font;
}

std::optional<Font> Font::named(std::string_view name, double size) {
    // The registry is asked first, so a Font with a family is made only for a name it knew at that
    // moment.
    if (!FontRegistry::hasFont(name)) return std::nullopt;
    Font font(size, FontWeight::regular, FontDesign::standard);
    font.family_ = std::string(name);
    return font;
}

// Sets the weight outright, so a black font becomes lighter here, whereas withTraits() would leave
// it black.
Font Font::bold() const { return withWeight(FontWeight::bold); }

Font Font::italic() const {
    Font copy = *this;
    copy.italic_ = true;
    return copy;
}

SymbolicTraits Font::traits() const {
    return (weight_ >= FontWeight::bold ? SymbolicTraits::bold : SymbolicTraits::none) |
           (italic_ ? SymbolicTraits::italic : SymbolicTraits::none);
}

Font Font::withTraits(SymbolicTraits traits) const {
    Font font = *this;
    // Only ever raises the weight: medium becomes bold, heavy stays heavy. Traits missing from the
    // argument are not removed, so passing none changes nothing.
    if (contains(traits, SymbolicTraits::bold) && font.weight_ < FontWeight::bold) font.weight_ = FontWeight::bold;
    if (contains(traits, SymbolicTraits::italic)) font.italic_ = true;
    return font;
}

Font Font::withWeight(FontWeight weight) const {
    Font copy = *this;
    copy.weight_ = weight;
    return copy;
}

Font Font::withSize(double size) const {
    Font copy = *this;
    copy.size_ = size;
    // A text style implies its table size, so the copy drops it, even when the new size happens to
    // be equal. withWeight() keeps the style.
    copy.style_.reset();
    return copy;
}

const char* fontWeightName(FontWeight weight) { return kWeightNames.at(size_t(weight)); }

const char* textStyleName(TextStyle style) { return kTextStyles.at(size_t(style)).name; }

}  // namespace platform::ui
