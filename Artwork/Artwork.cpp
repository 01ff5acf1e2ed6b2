/*
 * Draws icons, badges, banners and loading placeholders with cairo and encodes them as PNG. Each
 * catalogue row pairs a folder, name, size and list of scales with a drawing function, either a
 * plain one or a lambda made by a small factory such as badge or tile. A caller takes a Drawing
 * from catalogue, gets its path from fileOf and its bytes at one scale from renderPNG; nothing
 * here writes to disk. Drawing functions work in unscaled units, and the cairo context, with its
 * path and source, is the state they share.
 */
#include "Artwork/Artwork.h"

#include "Platform/Render/IconFont.h"

#include <cairo.h>

#include <cmath>
#include <cstdint>

namespace artwork {

namespace {

constexpr double kPi = 3.14159265358979323846;

// Channels run from 0 to 1, as cairo takes them; a colour is opaque unless an alpha is given.
struct Rgb {
    double r, g, b, a = 1;
};

// Splits 0xRRGGBB into channels: 0x0176D3 gives 1/255, 118/255 and 211/255, about 0.004, 0.463 and
// 0.827.
constexpr Rgb rgb(std::uint32_t hex, double alpha = 1) {
    return {((hex >> 16) & 0xFF) / 255.0, ((hex >> 8) & 0xFF) / 255.0, (hex & 0xFF) / 255.0, alpha};
}

// The palette of the drawings: the design system's blue, red, green and greys.
constexpr Rgb kBlack = rgb(0x000000);
constexpr Rgb kWhite = rgb(0xFFFFFF);
constexpr Rgb kBlue = rgb(0x0176D3);
constexpr Rgb kSkyBlue = rgb(0x1B96FF);
constexpr Rgb kRed = rgb(0xBA0517);
constexpr Rgb kGreen = rgb(0x2E844A);
constexpr Rgb kGrey = rgb(0x747474);
constexpr Rgb kLightGrey = rgb(0xC9C9C9);
constexpr Rgb kPaleGrey = rgb(0xE5E5E5);
constexpr Rgb kPurple = rgb(0x7526E3);
constexpr Rgb kOrange = rgb(0xFE9339);
constexpr Rgb kPaleBlue = rgb(0xD8E6FE);

void source(cairo_t* cairo, const Rgb& color) { cairo_set_source_rgba(cairo, color.r, color.g, color.b, color.a); }

// Only adds the outline to the path; the caller fills it. The arcs run clockwise on screen,
// because y points down, from the top right corner round to the top left, and cairo_arc joins each
// one to the end of the last with a straight line, which makes the sides.
void roundedRect(cairo_t* cairo, double x, double y, double w, double h, double radius) {
    // Caps the radius at half the shorter side, beyond which opposite corners would overlap. A bar
    // with radius equal to half its height gets fully round ends, as in cloud.
    radius = std::min({radius, w / 2, h / 2});
    // Without a new sub-path, cairo_arc would first draw a line from any current point to the
    // start of the arc.
    cairo_new_sub_path(cairo);
    cairo_arc(cairo, x + w - radius, y + radius, radius, -kPi / 2, 0);
    cairo_arc(cairo, x + w - radius, y + h - radius, radius, 0, kPi / 2);
    cairo_arc(cairo, x + radius, y + h - radius, radius, kPi / 2, kPi);
    cairo_arc(cairo, x + radius, y + radius, radius, kPi, 3 * kPi / 2);
    cairo_close_path(cairo);
}

void fillRounded(cairo_t* cairo, double x, double y, double w, double h, double radius, const Rgb& color) {
    roundedRect(cairo, x, y, w, h, radius);
    source(cairo, color);
    cairo_fill(cairo);
}

void disc(cairo_t* cairo, double cx, double cy, double radius, const Rgb& color) {
    cairo_new_sub_path(cairo);
    cairo_arc(cairo, cx, cy, radius, 0, 2 * kPi);
    source(cairo, color);
    // Filling also clears the path, so the next shape starts from nothing.
    cairo_fill(cairo);
}

// The icon font's glyph `name` in the square of `side` centred on (cx, cy).
void glyph(cairo_t* cairo, const char* name, double cx, double cy, double side, const Rgb& color) {
    // The paint call takes no colour, so it is set as the context's source beforehand.
    source(cairo, color);
    // Turns the centre into the top left corner: a glyph of side 20 centred on (16, 16) starts at
    // (6, 6).
    platform::render::IconFont::paint(cairo, name, cx - side / 2, cy - side / 2, side);
}

// A glyph filling the canvas: a template image for bars and buttons, which tint it.
auto templateGlyph(const char* name) {
    // Captures the pointer, not the text, so `name` must live as long as the returned lambda; the
    // catalogue passes string literals. The same holds for the other factories.
    return [name](cairo_t* cairo, double w, double h) { glyph(cairo, name, w / 2, h / 2, std::min(w, h), kBlack); };
}

// A white glyph on a disc of `color` filling the canvas.
auto badge(const char* name, Rgb color, double glyphShare = 0.62) {
    return [=](cairo_t* cairo, double w, double h) {
        // The shorter side sets the size, so the disc stays round and centred on any canvas. On 40
        // by 40, a glyphShare of 0.55 gives a glyph of 22 and the default 0.62 one of 24.8.
        const double side = std::min(w, h);
        disc(cairo, w / 2, h / 2, side / 2, color);
        glyph(cairo, name, w / 2, h / 2, side * glyphShare, kWhite);
    };
}

// A white glyph on a tile of `color` with rounded corners, like an app's icon.
auto tile(const char* name, Rgb color) {
    return [=](cairo_t* cairo, double w, double h) {
        const double side = std::min(w, h);
        // The offsets centre the square on a canvas that is not square. At 40 by 40 they are 0,
        // the corner radius is 8.8 and the glyph 27.2.
        fillRounded(cairo, (w - side) / 2, (h - side) / 2, side, side, side * 0.22, color);
        glyph(cairo, name, w / 2, h / 2, side * 0.68, kWhite);
    };
}

// A large, quiet picture for an empty or waiting screen: a pale disc holding a glyph.
auto illustration(const char* name, Rgb discColor, Rgb glyphColor) {
    return [=](cairo_t* cairo, double w, double h) {
        const double side = std::min(w, h);
        disc(cairo, w / 2, h / 2, side / 2, discColor);
        // On a canvas of 160 the disc has radius 80 and the glyph a side of 88.
        glyph(cairo, name, w / 2, h / 2, side * 0.55, glyphColor);
    };
}

void errorBadge(cairo_t* cairo, double w, double h) {
    const double side = std::min(w, h);
    disc(cairo, w / 2, h / 2, side / 2, kWhite);
    // Painted over the white disc, leaving a white ring of 8 percent of the side: at 20 the radii
    // are 10 and 8.4, so the ring is 1.6 wide.
    disc(cairo, w / 2, h / 2, side / 2 - side * 0.08, kRed);
    glyph(cairo, "priority_high", w / 2, h / 2, side * 0.62, kWhite);
}

// The disclosure arrow of a table row: a thin chevron pointing right.
void disclosureArrow(cairo_t* cairo, double w, double h) {
    // At the catalogue's 9 by 16 this is 1.98, above the minimum of 1.5. The points are inset by a
    // whole stroke, while round caps reach out by half of one, so the ends are not cut off at the
    // canvas edge: the line runs (1.98, 1.98), (7.02, 8), (1.98, 14.02).
    const double stroke = std::max(1.5, w * 0.22);
    cairo_set_line_width(cairo, stroke);
    cairo_set_line_cap(cairo, CAIRO_LINE_CAP_ROUND);
    cairo_set_line_join(cairo, CAIRO_LINE_JOIN_ROUND);
    cairo_move_to(cairo, stroke, stroke);
    cairo_line_to(cairo, w - stroke, h / 2);
    cairo_line_to(cairo, stroke, h - stroke);
    source(cairo, kLightGrey);
    cairo_stroke(cairo);
}

void cloud(cairo_t* cairo, double x, double y, double size, const Rgb& color) {
    disc(cairo, x, y, size * 0.5, color);
    disc(cairo, x + size * 0.55, y - size * 0.2, size * 0.62, color);
    disc(cairo, x + size * 1.15, y, size * 0.45, color);
    // Joins the three discs and gives the cloud a flat base, level with the bottom of the left
    // disc.
    fillRounded(cairo, x, y - size * 0.1, size * 1.15, size * 0.6, size * 0.3, color);
}

// The feedback screens' background: a light sky fading to white, with two soft clouds.
void sky(cairo_t* cairo, double w, double h) {
    // Runs straight down, since both ends share x = 0. On a height of 667 the middle stop at 0.55
    // lies at about y = 367.
    cairo_pattern_t* gradient = cairo_pattern_create_linear(0, 0, 0, h);
    cairo_pattern_add_color_stop_rgb(gradient, 0, 0.72, 0.86, 0.98);
    cairo_pattern_add_color_stop_rgb(gradient, 0.55, 0.92, 0.96, 1.0);
    cairo_pattern_add_color_stop_rgb(gradient, 1, 1, 1, 1);
    cairo_rectangle(cairo, 0, 0, w, h);
    cairo_set_source(cairo, gradient);
    cairo_fill(cairo);
    // Releases the reference from the creation; the context holds its own for as long as the
    // pattern is its source.
    cairo_pattern_destroy(gradient);
    cloud(cairo, w * 0.12, h * 0.12, w * 0.16, rgb(0xFFFFFF, 0.85));
    cloud(cairo, w * 0.62, h * 0.22, w * 0.12, rgb(0xFFFFFF, 0.7));
}

// The assistant's logo: a violet tile with a sparkle.
void assistantLogo(cairo_t* cairo, double w, double h) {
    // Runs from the top left to the bottom right corner, so the colour changes diagonally.
    cairo_pattern_t* gradient = cairo_pattern_create_linear(0, 0, w, h);
    cairo_pattern_add_color_stop_rgb(gradient, 0, 0.46, 0.15, 0.89);
    cairo_pattern_add_color_stop_rgb(gradient, 1, 0.11, 0.59, 1.0);
    roundedRect(cairo, 0, 0, w, h, std::min(w, h) * 0.25);
    cairo_set_source(cairo, gradient);
    cairo_fill(cairo);
    cairo_pattern_destroy(gradient);
    glyph(cairo, "auto_awesome", w / 2, h / 2, std::min(w, h) * 0.68, kWhite);
}

// The app launcher's mark: three by three coloured dots.
void launcherDots(cairo_t* cairo, double w, double h) {
    // Read row by row through row * 3 + column, so the list needs nine entries: row 1, column 2
    // takes index 5, kBlue.
    const Rgb colors[] = {kSkyBlue, kGreen, kOrange, kPurple, kRed, kBlue, kOrange, kSkyBlue, kGreen};
    const double cell = std::min(w, h) / 3;
    for (int row = 0; row < 3; ++row) {
        for (int column = 0; column < 3; ++column) {
            // Adding 0.5 puts the dot in the middle of its cell. On 20 by 20 a cell is about 6.67
            // and the radius 2.4, leaving gaps of about 1.87.
            disc(cairo, cell * (column + 0.5), cell * (row + 0.5), cell * 0.36, colors[row * 3 + column]);
        }
    }
}

// The empty states of the search screen are banners as wide as the screen's content, so their texts stand
// centred under them.

// No recent searches: dunes across the banner under a sun.
void desert(cairo_t* cairo, double w, double h) {
    // The shapes are painted from back to front, so the dunes that follow cover whatever they
    // overlap.
    disc(cairo, w * 0.66, h * 0.34, h * 0.14, rgb(0xFFB75D));
    cairo_move_to(cairo, 0, h);
    // The two curves meet in the dip at (0.42 w, 0.8 h); the line to the bottom right corner and
    // the closing edge along the bottom turn them into a filled area.
    cairo_curve_to(cairo, w * 0.12, h * 0.6, w * 0.3, h * 0.62, w * 0.42, h * 0.8);
    cairo_curve_to(cairo, w * 0.55, h * 0.58, w * 0.8, h * 0.56, w, h * 0.72);
    cairo_line_to(cairo, w, h);
    cairo_close_path(cairo);
    source(cairo, rgb(0xE8C07A));
    cairo_fill(cairo);
    // A second, darker dune in front, resting on the bottom edge from 0.2 w to 0.82 w.
    cairo_move_to(cairo, w * 0.2, h);
    cairo_curve_to(cairo, w * 0.4, h * 0.78, w * 0.62, h * 0.76, w * 0.82, h);
    cairo_close_path(cairo);
    source(cairo, rgb(0xD9A95B));
    cairo_fill(cairo);
}

// A search that found nothing: a balloon floating away between two clouds.
void balloon(cairo_t* cairo, double w, double h) {
    cloud(cairo, w * 0.14, h * 0.56, h * 0.26, kPaleBlue);
    cloud(cairo, w * 0.72, h * 0.3, h * 0.2, kPaleBlue);
    cairo_save(cairo);
    cairo_translate(cairo, w / 2, h * 0.34);
    // Turns the unit circle into an ellipse: at a height of 110 the radii are 17.6 and 22, around
    // a centre at y = 37.4.
    cairo_scale(cairo, h * 0.16, h * 0.2);
    cairo_arc(cairo, 0, 0, 1, 0, 2 * kPi);
    // Cairo transforms points as they join the path, and the path is not part of the saved state,
    // so the ellipse survives while the string below is drawn in plain units again.
    cairo_restore(cairo);
    source(cairo, kSkyBlue);
    cairo_fill(cairo);
    // Starts at the balloon's lowest point, 0.34 h + 0.2 h. The control points swing left and then
    // right, which bends the string into an S.
    cairo_move_to(cairo, w / 2, h * 0.54);
    cairo_curve_to(cairo, w / 2 - h * 0.06, h * 0.66, w / 2 + h * 0.06, h * 0.78, w / 2, h * 0.9);
    cairo_set_line_width(cairo, std::max(1.0, h * 0.015));
    source(cairo, kGrey);
    cairo_stroke(cairo);
}

// Loading placeholders: pale rounded bars where texts and pictures will be.
void titleStencil(cairo_t* cairo, double w, double h) { fillRounded(cairo, 0, h * 0.2, w, h * 0.6, h * 0.15, kPaleGrey); }

void columnStencil(cairo_t* cairo, double w, double h) {
    fillRounded(cairo, 0, 0, w, h * 0.55, 6, kPaleGrey);
    fillRounded(cairo, 0, h * 0.65, w, h * 0.12, 4, kPaleGrey);
    fillRounded(cairo, 0, h * 0.85, w * 0.7, h * 0.12, 4, kPaleGrey);
}

void cardStencil(cairo_t* cairo, double w, double h) {
    const double row = h / 3;
    for (int index = 0; index < 3; ++index) {
        // The content takes 70 percent of a row, with 15 percent free above and below. At a height
        // of 174 a row is 58, so the second one starts at 66.7 with a square of 40.6.
        const double y = row * index + row * 0.15;
        fillRounded(cairo, 0, y, row * 0.7, row * 0.7, 6, kPaleGrey);
        // The bars start at 0.9 rows, 52.2 in that example, and fill the remaining 290.8 of a
        // width of 343; the second bar below takes 60 percent of that.
        fillRounded(cairo, row * 0.9, y + row * 0.05, w - row * 0.9, row * 0.22, 4, kPaleGrey);
        fillRounded(cairo, row * 0.9, y + row * 0.4, (w - row * 0.9) * 0.6, row * 0.22, 4, kPaleGrey);
    }
}

// An icon the platform server serves for an object type: a white glyph on a transparent ground, shown on
// the type's colour.
auto serverIcon(const char* name) {
    return [name](cairo_t* cairo, double w, double h) { glyph(cairo, name, w / 2, h / 2, std::min(w, h) * 0.8, kWhite); };
}

// Pixel factors: a 32 by 32 icon at 1, 2 and 3 comes out 32, 64 and 96 pixels wide.
const std::vector<int> kScreenScales{1, 2, 3};
// Just factor 1, for which fileOf adds no suffix to the name.
const std::vector<int> kServedAsIs{1};

// A row gives folder, name, width, height, scales and drawing function. Folder and name together
// make the file path, so that pair must be unique: "downloading" appears under two folders with
// different pictures.
std::vector<Drawing> makeCatalogue() {
    const std::string host = "Tarvelle/Resources/Tarvelle.app";
    const std::string drafts = "Nolvaren/Resources/Nolvaren.bundle";
    const std::string offline = "Quintarel/Resources/Quintarel.bundle";
    const std::string components = "Ravensel/Resources/Ravensel.bundle";
    const std::string shell = "Wendrith/Resources/Wendrith.bundle";
    const std::string feedback = "Lorrimel/Resources/Lorrimel.bundle";
    const std::string kit = "Jorvale/Resources/Jorvale.bundle";
    const std::string actionBar = "Yarrowel/Resources/Yarrowel.bundle";
    const std::string server = "TestSupport/PlatformServer/Fixtures/Icons";
    const auto& s = kScreenScales;
    return {
        // The host: tab bar icons, the developer buttons' icons, the feedback screens' pictures.
        {host, "tab_offline", 32, 32, s, templateGlyph("download_for_offline")},
        {host, "tab_drafts", 32, 32, s, templateGlyph("edit_note")},
        {host, "tab_records", 32, 32, s, templateGlyph("list")},
        {host, "tab_tools", 32, 32, s, templateGlyph("build")},
        {host, "cloud_download", 32, 32, s, templateGlyph("cloud_download")},
        {host, "play_button", 32, 32, s, templateGlyph("play_arrow")},
        {host, "pause_button", 32, 32, s, templateGlyph("pause")},
        {host, "arrow", 9, 16, s, disclosureArrow},
        {host, "feedback-sky", 375, 667, s, sky},
        // The drafts UI.
        {drafts, "drafts-icon", 32, 32, s,
         [](cairo_t* cairo, double w, double h) { glyph(cairo, "edit_note", w / 2, h / 2, w * 0.66, kWhite); }},
        {drafts, "draft-error-badge", 20, 20, s, errorBadge},
        {drafts, "downloading", 160, 160, s, illustration("cloud_done", kPaleBlue, kBlue)},
        {drafts, "List Home", 24, 24, s, templateGlyph("list")},
        {drafts, "error", 44, 44, s, badge("priority_high", kRed)},
        {drafts, "info", 40, 40, s, badge("info", kBlue, 0.8)},
        // The offline screens.
        {offline, "downloading", 160, 160, s, illustration("download", kPaleBlue, kBlue)},
        {offline, "problem-screen", 160, 160, s, illustration("sync_problem", kPaleGrey, kGrey)},
        {offline, "icon_sync", 40, 40, s, templateGlyph("sync")},
        {offline, "plus", 40, 40, s, templateGlyph("add")},
        {offline, "error-icon", 36, 36, s, badge("priority_high", kRed)},
        {offline, "success-icon", 40, 40, s, badge("done", kGreen)},
        {offline, "online-icon", 40, 40, s, badge("cloud_done", kGreen, 0.55)},
        {offline, "offline-icon", 40, 40, s, badge("cloud_off", kGrey, 0.55)},
        // The record components.
        {components, "loadingErrorImage", 48, 48, s, illustration("cloud_off", kPaleGrey, kGrey)},
        {components, "velmora_actions", 24, 24, s, templateGlyph("bolt")},
        {components, "event_start", 32, 32, s, badge("play_arrow", kBlue)},
        {components, "event_search", 32, 32, s, badge("search", kSkyBlue)},
        {components, "event_complete", 32, 32, s, badge("done", kGreen)},
        {components, "event_error", 32, 32, s, badge("priority_high", kRed)},
        {components, "conversation_text_quote", 32, 32, s,
         [](cairo_t* cairo, double w, double h) { glyph(cairo, "format_quote", w / 2, h / 2, w, kLightGrey); }},
        {components, "sagewell", 32, 32, s, assistantLogo},
        {components, "balloon", 326, 110, s, balloon},
        {components, "desert", 326, 110, s, desert},
        // The app shell's profile menu and bar button.
        {shell, "profile-icon", 24, 24, s, templateGlyph("account_circle")},
        {shell, "offlineIcon", 40, 40, s, tile("download_for_offline", kBlue)},
        {shell, "app-launcher-color", 20, 20, s, launcherDots},
        {shell, "my-offline-records-case-icon", 20, 20, s, tile("work_outline", kOrange)},
        {shell, "velmora-bolt-icon", 20, 20, s, tile("bolt", kPurple)},
        {shell, "defaultavatar", 32, 32, s, illustration("person", kLightGrey, kWhite)},
        // The feedback composer's background.
        {feedback, "feedback-sky", 375, 667, s, sky},
        // The UI kit's loading placeholders and the action bar's More entry.
        {kit, "titleStencil", 229, 37, s, titleStencil},
        {kit, "columnStencil", 71, 118, s, columnStencil},
        {kit, "stencil", 343, 174, s, cardStencil},
        {actionBar, "more", 48, 48, s, illustration("more_horiz", kPaleGrey, kGrey)},
        // The object types' icons the local platform server serves.
        {server, "account_16", 96, 96, kServedAsIs, serverIcon("business")},
        {server, "contact_60", 96, 96, kServedAsIs, serverIcon("person")},
        {server, "opportunity_32", 96, 96, kServedAsIs, serverIcon("monetization_on")},
        {server, "log_a_call", 120, 120, kServedAsIs, serverIcon("call")},
        {server, "plan_visit", 120, 120, kServedAsIs, serverIcon("event")},
    };
}

// Cairo calls this repeatedly with pieces of the PNG; `closure` is the std::string passed to the
// write call. The length is passed on because the bytes may contain zeros.
cairo_status_t appendTo(void* closure, const unsigned char* data, unsigned int length) {
    static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
    return CAIRO_STATUS_SUCCESS;
}

}  // namespace

const std::vector<Drawing>& catalogue() {
    // Built on the first call, with other threads waiting until it is done, and shared from then
    // on. It reads kScreenScales and kServedAsIs, so the first call must not come from another
    // unit's static initialiser, which could run before they exist.
    static const std::vector<Drawing> drawings = makeCatalogue();
    return drawings;
}

std::filesystem::path fileOf(const Drawing& drawing, int scale) {
    const std::string suffix = scale == 1 ? "" : "@" + std::to_string(scale) + "x";
    return std::filesystem::path(drawing.folder) / (drawing.name + suffix + ".png");
}

// Returns the encoded bytes, or an empty string when the surface or the encoding fails. A drawing
// of 375 by 667 at scale 3 gives 1125 by 2001 pixels.
std::string renderPNG(const Drawing& drawing, int scale) {
    const int width = static_cast<int>(std::lround(drawing.width * scale));
    const int height = static_cast<int>(std::lround(drawing.height * scale));
    // A new ARGB32 surface is fully transparent, so whatever a drawing leaves unpainted stays so
    // in the PNG.
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
    std::string png;
    // On failure cairo returns a surface in an error state, not null, so the status must be asked;
    // destroying it below is right in both cases.
    if (cairo_surface_status(surface) == CAIRO_STATUS_SUCCESS) {
        cairo_t* cairo = cairo_create(surface);
        // Lets the drawing keep its unscaled units at each factor. Line widths grow as well: the
        // arrow's stroke of 1.98 becomes 5.94 pixels at scale 3.
        cairo_scale(cairo, scale, scale);
        drawing.draw(cairo, drawing.width, drawing.height);
        cairo_destroy(cairo);
        // A write that fails midway may already have appended bytes; clearing them keeps a partial
        // PNG from passing as a result.
        if (cairo_surface_write_to_png_stream(surface, appendTo, &png) != CAIRO_STATUS_SUCCESS) png.clear();
    }
    cairo_surface_destroy(surface);
    return png;
}

}  // namespace artwork
