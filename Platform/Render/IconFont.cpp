/*
 * Paints single icons from a font file, looked up by name in a fixed table. A name goes through a
 * binary search to a row number, which leads both to the code point and to the font's own glyph
 * index. The font is opened on the first paint, and its measurements and glyph indices are copied
 * out then, so later paints read shared data that no longer changes. A failed load is remembered
 * too, and painting then returns false for the rest of the process.
 */
#include "Platform/Render/IconFont.h"

#include <cairo-ft.h>
#include <cairo.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <iterator>
#include <mutex>

namespace platform::render {

namespace {

// The name is the search key of rowOf, so a new row must go in at its place in byte order, where
// '_' comes before lowercase letters; a row out of order may not be found.
struct Glyph {
    std::string_view name;
    char32_t codePoint;
};

// The glyphs the program draws, by the font's names, sorted by name.
constexpr Glyph kGlyphs[] = {
    {"account_circle", 0xe853}, {"account_tree", 0xe97a},   {"add", 0xe145},
    {"apps", 0xe5c3},           {"arrow_downward", 0xe5db}, {"arrow_upward", 0xe5d8},
    {"article", 0xef42},        {"assignment", 0xe85d},     {"auto_awesome", 0xe65f},
    {"bolt", 0xea0b},           {"build", 0xe869},          {"business", 0xe0af},
    {"call", 0xe0b0},           {"cancel", 0xe5c9},         {"check_circle", 0xe86c},
    {"chevron_left", 0xe5cb},   {"chevron_right", 0xe5cc},  {"close", 0xe5cd},
    {"cloud", 0xe2bd},          {"cloud_done", 0xe2bf},     {"cloud_download", 0xe2c0},
    {"cloud_off", 0xe2c1},      {"code", 0xe86f},           {"contacts", 0xe0ba},
    {"content_copy", 0xe14d},   {"content_paste", 0xe14f},  {"data_object", 0xead3},
    {"delete", 0xe872},         {"description", 0xe873},    {"done", 0xe876},
    {"download", 0xf090},       {"download_for_offline", 0xf000}, {"edit", 0xe3c9},
    {"edit_note", 0xe745},      {"email", 0xe0be},          {"error", 0xe000},
    {"error_outline", 0xe001},  {"event", 0xe878},          {"event_available", 0xe614},
    {"feedback", 0xe87f},       {"flag", 0xe153},           {"folder", 0xe2c7},
    {"format_quote", 0xe244},   {"handyman", 0xf10b},       {"help", 0xe887},
    {"help_outline", 0xe8fd},   {"history", 0xe889},        {"hourglass_empty", 0xe88b},
    {"image", 0xe3f4},          {"info", 0xe88e},           {"insert_drive_file", 0xe24d},
    {"inventory_2", 0xe1a1},    {"ios_share", 0xe6b8},      {"link", 0xe157},
    {"list", 0xe896},           {"location_on", 0xe0c8},    {"logout", 0xe9ba},
    {"manage_search", 0xf02f},  {"map", 0xe55b},            {"mic", 0xe029},
    {"monetization_on", 0xe263}, {"more_horiz", 0xe5d3},     {"more_vert", 0xe5d4},
    {"note", 0xe06f},           {"offline_pin", 0xe90a},    {"pause", 0xe034},
    {"pending", 0xef64},        {"person", 0xe7fd},         {"phone", 0xe0cd},
    {"photo_camera", 0xe412},   {"place", 0xe55f},          {"play_arrow", 0xe037},
    {"priority_high", 0xe645},  {"qr_code_scanner", 0xf206}, {"schedule", 0xe8b5},
    {"search", 0xe8b6},         {"search_off", 0xea76},     {"settings", 0xe8b8},
    {"smart_toy", 0xf06c},      {"sms", 0xe625},            {"sort", 0xe164},
    {"star", 0xe838},           {"storage", 0xe1db},        {"swap_horiz", 0xe8d4},
    {"swap_vert", 0xe8d5},      {"sync", 0xe627},           {"sync_problem", 0xe629},
    {"terminal", 0xeb8e},       {"text_snippet", 0xf1c6},   {"travel_explore", 0xe2db},
    {"upload", 0xf09b},         {"visibility", 0xe8f4},     {"wifi_off", 0xe648},
    {"work_outline", 0xe943},
};

// The font, loaded once for the process and kept (cairo holds the face for as long as it caches glyphs).
struct LoadedFont {
    FT_Library library = nullptr;
    FT_Face face = nullptr;
    cairo_font_face_t* cairoFace = nullptr;
    double ascender = 1;   // of the em box above the baseline, in ems
    double emHeight = 1;   // ascender minus descender, in ems
    // The font's glyph index for each row of kGlyphs (0: missing), read once, so that painting never
    // touches the FreeType face itself (cairo locks it for its own use).
    FT_UInt indices[std::size(kGlyphs)] = {};
};

// Null if a step of the load failed. An early return from the lambda still counts as done for
// call_once, so there is no second attempt, and other threads wait here until the first load ends.
const LoadedFont* loadedFont() {
    static LoadedFont font;
    static std::once_flag once;
    std::call_once(once, [] {
        if (FT_Init_FreeType(&font.library) != 0) return;
        // A face with 0 units per em would make the divisions below divide by zero.
        if (FT_New_Face(font.library, PLATFORM_RENDER_ICON_FONT, 0, &font.face) != 0 || font.face->units_per_EM == 0) {
            font.face = nullptr;
            return;
        }
        const double unitsPerEm = font.face->units_per_EM;
        const double ascender = font.face->ascender / unitsPerEm;
        const double descender = font.face->descender / unitsPerEm;  // negative below the baseline
        // Otherwise the defaults of 1 stay, so paint can divide by emHeight. With 1000 units per
        // em, an ascender of 900 and a descender of -300 give 0.9 and 1.2.
        if (ascender - descender > 0) {
            font.ascender = ascender;
            font.emHeight = ascender - descender;
        }
        for (std::size_t row = 0; row < std::size(kGlyphs); ++row) {
            font.indices[row] = FT_Get_Char_Index(font.face, kGlyphs[row].codePoint);
        }
        // Set last, because a non-null cairoFace is what marks the load as complete.
        font.cairoFace = cairo_ft_font_face_create_for_ft_face(font.face, 0);
    });
    return font.cairoFace ? &font : nullptr;
}

// The row of kGlyphs called `name`.
std::optional<std::size_t> rowOf(std::string_view name) {
    const auto it = std::lower_bound(std::begin(kGlyphs), std::end(kGlyphs), name,
                                     [](const Glyph& glyph, std::string_view key) { return glyph.name < key; });
    // For an unknown name lower_bound stops at its next neighbour or at the end, so equality has
    // to be checked.
    if (it == std::end(kGlyphs) || it->name != name) return std::nullopt;
    return static_cast<std::size_t>(it - std::begin(kGlyphs));
}

}  // namespace

// Reads the table alone and does not load the font, so a code point may come back for a glyph that
// paint cannot draw.
std::optional<char32_t> IconFont::codePoint(std::string_view name) {
    const auto row = rowOf(name);
    if (!row) return std::nullopt;
    return kGlyphs[*row].codePoint;
}

bool IconFont::paint(cairo_t* cairo, std::string_view name, double x, double y, double side) {
    const auto row = rowOf(name);
    const auto* font = loadedFont();
    // The negated comparison refuses a NaN side as well.
    if (!row || !font || !cairo || !(side > 0)) return false;
    const FT_UInt index = font->indices[*row];
    // Index 0 is the font's missing-glyph shape, which would otherwise be painted as if it were
    // the icon.
    if (index == 0) return false;
    cairo_save(cairo);
    cairo_set_font_face(cairo, font->cairoFace);
    // The em box fills the square: its height is `side`, its baseline `ascender` ems below the top.
    cairo_set_font_size(cairo, side / font->emHeight);
    // Glyphs are placed by their baseline. With a side of 24, an ascender of 0.9 and an em height
    // of 1.2, the font size is 20 and the baseline lies 18 below `y`.
    const cairo_glyph_t glyph{index, x, y + side * font->ascender / font->emHeight};
    cairo_show_glyphs(cairo, &glyph, 1);
    cairo_restore(cairo);
    return true;
}

}  // namespace platform::render
