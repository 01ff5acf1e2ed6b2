/*
 * Turns an attributed string and its look into a pango layout, then either reports the layout's
 * size or paints it. Measuring and drawing both go through layout(), so the same text in the same
 * box breaks into the same lines. That layout comes from a cached context whose font map knows
 * just the bundled and registered font files, and the cache is rebuilt when the number of
 * registered files changes. Each layout is made for one call and released by the caller that asked
 * for it.
 */
#include "Platform/Render/Internal/TextEngine.h"

#include "Platform/Render/Internal/Drawing.h"
#include "Platform/UI/FontRegistry.h"

#include <fontconfig/fontconfig.h>
#include <pango/pangocairo.h>
#include <pango/pangofc-fontmap.h>

#include <cmath>
#include <filesystem>

namespace platform::render::internal {

namespace {

// The free fonts that stand for the platform's system fonts.
constexpr const char* kSystemFontFiles[] = {"FreeSans.otf",  "FreeSansBold.otf",  "FreeSansOblique.otf",
                                            "FreeSansBoldOblique.otf", "FreeSerif.otf", "FreeSerifBold.otf",
                                            "FreeSerifItalic.otf", "FreeMono.otf", "FreeMonoBold.otf"};

// FcConfigCreate starts empty, without the machine's own fonts, so the files added here are the
// whole choice. The caller owns the returned reference.
FcConfig* makeFontConfig(const std::vector<std::string>& registered) {
    FcConfig* config = FcConfigCreate();
    for (const char* name : kSystemFontFiles) {
        const auto file = std::filesystem::path(PLATFORM_RENDER_FONT_DIR) / name;
        if (FcConfigAppFontAddFile(config, reinterpret_cast<const FcChar8*>(file.c_str())) != FcTrue) {
            logOnce("the system font file " + file.string() + " is missing");
        }
    }
    for (const auto& file : registered) {
        FcConfigAppFontAddFile(config, reinterpret_cast<const FcChar8*>(file.c_str()));
    }
    return config;
}

// The table is indexed by the enum's numeric value, so its order must follow the enum and is not
// ascending: value 0 gives 200 and value 1 gives 100.
int pangoWeight(ui::FontWeight weight) {
    static const int weights[] = {200, 100, 300, 400, 500, 600, 700, 800, 900};
    return weights[static_cast<size_t>(weight)];
}

// An explicit family wins over the design. The names returned for the designs have to be the
// family names inside the bundled files, since pango looks fonts up by family.
std::string familyOf(const ui::Font& font) {
    if (font.family()) return *font.family();
    switch (font.design()) {
        case ui::FontDesign::monospaced: return "FreeMono";
        case ui::FontDesign::serif: return "FreeSerif";
        case ui::FontDesign::standard:
        case ui::FontDesign::rounded: break;
    }
    return "FreeSans";
}

// The caller frees the result. The size is absolute, in pango units, so no resolution scales it:
// 17 points become 17 * 1024 = 17408.
PangoFontDescription* describe(const ui::Font& font) {
    PangoFontDescription* description = pango_font_description_new();
    pango_font_description_set_family(description, familyOf(font).c_str());
    pango_font_description_set_weight(description, static_cast<PangoWeight>(pangoWeight(font.weight())));
    pango_font_description_set_style(description, font.isItalic() ? PANGO_STYLE_ITALIC : PANGO_STYLE_NORMAL);
    pango_font_description_set_absolute_size(description, font.pointSize() * PANGO_SCALE);
    return description;
}

// Maps 0..1 to pango's 16-bit range, 0.5 to 32768. Values outside 0..1 would not survive the
// narrowing cast.
guint16 channel(double value) { return static_cast<guint16>(std::lround(value * 65535)); }

// Start and end are byte offsets, with the end exclusive. The list takes ownership of the
// attribute, so callers must not free it.
void insertOver(PangoAttrList* list, PangoAttribute* attribute, guint start, guint end) {
    attribute->start_index = start;
    attribute->end_index = end;
    pango_attr_list_insert(list, attribute);
}

// One attribute list: each run's colours (text and background) and font over its bytes. A word broken
// because it is wider than its line breaks without a hyphen, as on the platform.
PangoAttrList* attributesOf(const ui::AttributedString& text) {
    PangoAttrList* list = pango_attr_list_new();
    // No range is set here, and a new attribute covers the whole text by default.
    pango_attr_list_insert(list, pango_attr_insert_hyphens_new(FALSE));
    // Offsets count UTF-8 bytes across the runs in order, which must match the string given to the
    // layout: "ab" followed by "é" gives 0 to 2 and 2 to 4.
    guint start = 0;
    for (const auto& run : text.runs()) {
        const guint end = start + static_cast<guint>(run.text.size());
        if (const auto& color = run.attributes.foreground) {
            insertOver(list, pango_attr_foreground_new(channel(color->red()), channel(color->green()), channel(color->blue())),
                       start, end);
            insertOver(list, pango_attr_foreground_alpha_new(channel(color->alpha())), start, end);
        }
        // A clear background draws nothing (pango takes alphas from 1 up).
        if (const auto& color = run.attributes.background; color && color->alpha() > 0) {
            insertOver(list, pango_attr_background_new(channel(color->red()), channel(color->green()), channel(color->blue())),
                       start, end);
            insertOver(list, pango_attr_background_alpha_new(channel(color->alpha())), start, end);
        }
        if (const auto& font = run.attributes.font) {
            PangoFontDescription* description = describe(*font);
            insertOver(list, pango_attr_font_desc_new(description), start, end);
            // The attribute holds its own copy of the description.
            pango_font_description_free(description);
        }
        start = end;
    }
    return list;
}

PangoEllipsizeMode ellipsizeMode(Overflow overflow) {
    switch (overflow) {
        case Overflow::ellipsisEnd: return PANGO_ELLIPSIZE_END;
        case Overflow::ellipsisStart: return PANGO_ELLIPSIZE_START;
        case Overflow::ellipsisMiddle: return PANGO_ELLIPSIZE_MIDDLE;
        case Overflow::clip: break;
    }
    return PANGO_ELLIPSIZE_NONE;
}

// Points to pango units, rounded to the nearest: 12.5 gives 12800.
int units(double points) { return static_cast<int>(std::lround(points * PANGO_SCALE)); }

// The number of whole lines of `layout` that fit in `height` (at least one).
int linesFitting(PangoLayout* layout, double height) {
    const int count = pango_layout_get_line_count(layout);
    int fitting = 0;
    for (int index = 0; index < count; ++index) {
        PangoRectangle logical;
        pango_layout_line_get_extents(pango_layout_get_line_readonly(layout, index), nullptr, &logical);
        int baseline = 0;
        PangoLayoutIter* iter = pango_layout_get_iter(layout);
        // The iterator is new for each line, so it is stepped from the top down to the line in
        // question.
        for (int skip = 0; skip < index; ++skip) pango_layout_iter_next_line(iter);
        int y0 = 0, y1 = 0;
        pango_layout_iter_get_line_yrange(iter, &y0, &y1);
        baseline = y1;
        pango_layout_iter_free(iter);
        // Lines are stacked downwards, so once one ends too low the later ones do too.
        if (baseline > units(height) + PANGO_SCALE / 2) break;
        fitting = index + 1;
    }
    return std::max(fitting, 1);
}

}  // namespace

TextEngine& TextEngine::shared() {
    static TextEngine* engine = new TextEngine();  // kept for the process, like the fonts it holds
    return *engine;
}

PangoContext* TextEngine::context() {
    const auto registered = ui::FontRegistry::registeredFiles();
    // Just the count is compared, so the cache notices a registration by the number of files
    // having changed.
    if (context_ && registered.size() == registeredCount_) return context_;
    // Layouts still alive keep their own reference to the old context, so letting go of it here
    // does not pull it from under them.
    if (context_) g_object_unref(context_);
    if (fontMap_) g_object_unref(fontMap_);
    // The FreeType kind is asked for because the fontconfig set below can be given only to a
    // fontconfig-based map.
    fontMap_ = pango_cairo_font_map_new_for_font_type(CAIRO_FONT_TYPE_FT);
    FcConfig* config = makeFontConfig(registered);
    pango_fc_font_map_set_config(PANGO_FC_FONT_MAP(fontMap_), config);
    // The font map took its own reference to the configuration.
    FcConfigDestroy(config);
    context_ = pango_font_map_create_context(fontMap_);
    cairo_font_options_t* options = cairo_font_options_create();
    cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
    cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
    cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_GRAY);
    pango_cairo_context_set_font_options(context_, options);
    cairo_font_options_destroy(options);
    pango_cairo_context_set_resolution(context_, 72);
    pango_context_set_round_glyph_positions(context_, FALSE);
    registeredCount_ = registered.size();
    return context_;
}

// Builds the layout that measure() and draw() share; the caller releases it with g_object_unref.
// Text, attributes, font and spacing have to be set before the lines are counted, because they
// decide where lines break.
PangoLayout* TextEngine::layout(const ui::AttributedString& text, const TextLook& look, std::optional<double> width,
                                std::optional<double> height) {
    PangoLayout* layout = pango_layout_new(context());
    const std::string plain = text.string();
    pango_layout_set_text(layout, plain.c_str(), static_cast<int>(plain.size()));
    PangoAttrList* attributes = attributesOf(text);
    pango_layout_set_attributes(layout, attributes);
    pango_attr_list_unref(attributes);
    PangoFontDescription* description = describe(look.font);
    // The base font, for the bytes that no run's font attribute covers.
    pango_layout_set_font_description(layout, description);
    pango_font_description_free(description);
    pango_layout_set_spacing(layout, units(look.lineSpacing));
    pango_layout_set_alignment(layout, look.align == TextAlign::center     ? PANGO_ALIGN_CENTER
                                       : look.align == TextAlign::trailing ? PANGO_ALIGN_RIGHT
                                                                           : PANGO_ALIGN_LEFT);
    // Without a finite width nothing wraps, and neither the line limit nor the height is applied.
    // A negative width is raised to zero below, since pango reads -1 as no width.
    if (!width || !std::isfinite(*width)) return layout;
    // Rounded up: a text drawn in the width it measured must not wrap again.
    pango_layout_set_width(layout, static_cast<int>(std::ceil(std::max(*width, 0.0) * PANGO_SCALE)));
    // Breaks between words, and inside a word only when it does not fit a line by itself.
    pango_layout_set_wrap(layout, PANGO_WRAP_WORD_CHAR);
    // A missing, zero or negative limit means all the lines wrapped at this width. The height can
    // then lower the number: a limit of 3 in a box with room for 2 gives 2.
    int lines = look.lineLimit && *look.lineLimit > 0 ? *look.lineLimit : pango_layout_get_line_count(layout);
    if (height && std::isfinite(*height)) lines = std::min(lines, linesFitting(layout, *height));
    if (lines < pango_layout_get_line_count(layout) || look.lineLimit) {
        pango_layout_set_ellipsize(layout, ellipsizeMode(look.overflow));
        // Pango reads a negative height as a number of lines per paragraph, and heeds it only
        // while an ellipsize mode is set. With Overflow::clip the mode is none, so pango itself
        // cuts nothing.
        pango_layout_set_height(layout, -lines);
    }
    return layout;
}

ui::Size TextEngine::measure(const ui::AttributedString& text, const TextLook& look, std::optional<double> width,
                             std::optional<double> height) {
    PangoLayout* laidOut = layout(text, look, width, height);
    PangoRectangle logical;
    pango_layout_get_extents(laidOut, nullptr, &logical);
    int shownHeight = logical.height;
    if (look.overflow == Overflow::clip && pango_layout_get_height(laidOut) < 0) {
        shownHeight = 0;
        const int limit = -pango_layout_get_height(laidOut);
        PangoLayoutIter* iter = pango_layout_get_iter(laidOut);
        // The bottom of the last line visited becomes the height. With bottoms at 20 and 40 points
        // and a limit of 3, the walk ends early and gives 40.
        for (int line = 0; line < limit; ++line) {
            int y0 = 0, y1 = 0;
            pango_layout_iter_get_line_yrange(iter, &y0, &y1);
            shownHeight = y1;
            if (!pango_layout_iter_next_line(iter)) break;
        }
        pango_layout_iter_free(iter);
    }
    g_object_unref(laidOut);
    const double shownWidth = double(logical.width) / PANGO_SCALE;
    // The layout's width was rounded up to a whole pango unit, so the result is capped to never
    // exceed the width the caller offered.
    return {width && std::isfinite(*width) ? std::min(shownWidth, *width) : shownWidth,
            double(shownHeight) / PANGO_SCALE};
}

void TextEngine::draw(cairo_t* cairo, const ui::AttributedString& text, const TextLook& look, ui::Rect box) {
    PangoLayout* laidOut = layout(text, look, box.size.width, box.size.height);
    // Clipped text is laid out without a line limit and cut by the cairo clip below, so a line
    // that fits in part shows its upper part.
    if (look.overflow == Overflow::clip) {
        pango_layout_set_ellipsize(laidOut, PANGO_ELLIPSIZE_NONE);
        pango_layout_set_height(laidOut, -1);
    }
    // A cairo clip can only be narrowed, so the saved state is what gives the caller its former
    // clip back.
    cairo_save(cairo);
    cairo_rectangle(cairo, box.origin.x, box.origin.y, box.size.width, box.size.height);
    cairo_clip(cairo);
    // The colour for text without a foreground attribute; runs that have one override it.
    setColor(cairo, look.color);
    cairo_move_to(cairo, box.origin.x, box.origin.y);
    pango_cairo_show_layout(cairo, laidOut);
    cairo_restore(cairo);
    g_object_unref(laidOut);
}

}  // namespace platform::render::internal
