/*
 * Draws a named symbol by looking its name up in a sorted table and painting the matching icon
 * font glyph, centred in the largest square that fits the rectangle. Most rows paint the glyph
 * straight in the given colour. Rows marked as cut out paint a disc in that colour first and then
 * erase the glyph's shape from it, inside a cairo group so that what lies beneath is untouched.
 */
#include "Platform/Render/Internal/SymbolGlyphs.h"

#include "Platform/Render/IconFont.h"
#include "Platform/Render/Internal/Drawing.h"

#include <cairo.h>

#include <algorithm>
#include <iterator>

namespace platform::render::internal {

namespace {

struct SymbolGlyph {
    std::string_view symbol;
    std::string_view glyph;
    bool cutOutOfDisc;  // the glyph cut out of a filled circle
};

// Sorted by symbol name.
constexpr SymbolGlyph kSymbolGlyphs[] = {
    {"arrow.up.arrow.down.circle", "swap_vert", false},
    {"asterisk.circle.fill", "code", true},
    {"barcode.viewfinder", "qr_code_scanner", false},
    {"bolt", "bolt", false},
    {"camera.circle.fill", "photo_camera", true},
    {"character.textbox", "article", false},
    {"checkmark.diamond.fill", "check_circle", false},
    {"chevron.left", "chevron_left", false},
    {"chevron.right", "chevron_right", false},
    {"clock", "schedule", false},
    {"clock.fill", "schedule", false},
    {"cylinder.split.1x2.fill", "storage", false},
    {"doc.on.doc", "content_copy", false},
    {"doc.plaintext", "description", false},
    {"ellipsis", "more_horiz", false},
    {"flowchart", "account_tree", false},
    {"hourglass", "hourglass_empty", false},
    {"info.circle.fill", "info", false},
    {"link.circle.fill", "link", true},
    {"list.bullet.clipboard.fill", "assignment", false},
    {"magnifyingglass", "search", false},
    {"map.circle.fill", "map", true},
    {"mic.fill", "mic", false},
    {"note.text", "text_snippet", false},
    {"plus", "add", false},
    {"square.and.arrow.up.circle.fill", "ios_share", true},
    {"trash", "delete", false},
    {"xmark", "close", false},
    {"xmark.circle.fill", "cancel", false},
    {"xmark.diamond.fill", "cancel", false},
};

// Binary search, so a row added out of order can make its own or other names unfindable.
const SymbolGlyph* symbolGlyph(std::string_view name) {
    const auto it = std::lower_bound(std::begin(kSymbolGlyphs), std::end(kSymbolGlyphs), name,
                                     [](const SymbolGlyph& row, std::string_view key) { return row.symbol < key; });
    // lower_bound gives the first row not less than the name, which may be a different symbol:
    // "clock.f" lands on "clock.fill" and has to be refused.
    if (it == std::end(kSymbolGlyphs) || it->symbol != name) return nullptr;
    return &*it;
}

}  // namespace

bool drawSymbol(cairo_t* cairo, std::string_view name, ui::Rect rect, const ui::Color& color) {
    if (name == "none") return true;
    const auto* row = symbolGlyph(name);
    if (!row) return false;
    const double side = std::min(rect.size.width, rect.size.height);
    // Written as a negation so that a NaN side is refused along with zero and negative ones.
    if (!(side > 0)) return false;
    const double x = rect.midX() - side / 2, y = rect.midY() - side / 2;
    if (!row->cutOutOfDisc) {
        setColor(cairo, color);
        return IconFont::paint(cairo, row->glyph, x, y, side);
    }
    // The erasing below would also remove what is already on the page, so disc and glyph are
    // composed on a layer of their own.
    cairo_push_group(cairo);
    setColor(cairo, color);
    cairo_arc(cairo, rect.midX(), rect.midY(), side * 0.46, 0, 2 * 3.14159265358979323846);
    cairo_fill(cairo);
    // DEST_OUT removes the disc wherever the glyph covers it. Only the source's alpha counts,
    // hence opaque black whatever the symbol's colour.
    cairo_set_operator(cairo, CAIRO_OPERATOR_DEST_OUT);
    cairo_set_source_rgba(cairo, 0, 0, 0, 1);
    // For a side of 100 the disc has a radius of 46 and the glyph a side of 58, which leaves a rim
    // around it.
    const double inner = side * 0.58;
    const bool painted = IconFont::paint(cairo, row->glyph, rect.midX() - inner / 2, rect.midY() - inner / 2, inner);
    // Popping also restores the operator set inside the group, and it runs even when the glyph
    // failed so that push and pop stay paired.
    cairo_pop_group_to_source(cairo);
    cairo_paint(cairo);
    return painted;
}

}  // namespace platform::render::internal
