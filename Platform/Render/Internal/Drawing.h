// Small cairo drawing steps shared by the declarative and imperative painters: colours, rounded
// rectangles, paths, bitmaps, gradients and placeholders. Units are points; the context's transform maps
// them to pixels.
//
// Thread safety: a cairo context belongs to one render on the main thread.
#pragma once

#include "Platform/Render/Renderer.h"
#include "Platform/UI/Color.h"
#include "Platform/UI/Geometry.h"
#include "Platform/UI/Image.h"
#include "Platform/UI/Path.h"

#include <optional>
#include <string>
#include <vector>

typedef struct _cairo cairo_t;

namespace platform::render::internal {

void setColor(cairo_t* cairo, const ui::Color& color);
// Adds a rectangle with every corner rounded by `radius` (clamped to half the shorter side).
void addRoundedRect(cairo_t* cairo, ui::Rect rect, double radius);
void addPath(cairo_t* cairo, const ui::Path& path);
void fillRect(cairo_t* cairo, ui::Rect rect, const ui::Color& color, double radius = 0);
void strokeRect(cairo_t* cairo, ui::Rect rect, const ui::Color& color, double width, double radius = 0);
// The image's bitmap (orientation applied) scaled into `rect`; false when the image has no bitmap.
// A template image or one with a tint is drawn in `tint` through its alpha. A platform symbol is drawn
// as its glyph (SymbolGlyphs.h) in its tint, else `tint`, else black; false when it has none.
bool drawImage(cairo_t* cairo, const ui::Image& image, ui::Rect rect, std::optional<ui::Color> tint = {});
// Colours spread from `start` to `end` (unit points of `rect`) over `rect`, at `locations` when given.
void fillGradient(cairo_t* cairo, ui::Rect rect, const std::vector<ui::Color>& colors, ui::UnitPoint start,
                  ui::UnitPoint end, const std::vector<double>& locations = {});
// The platform's activity indicator, still: eight spokes round the centre of `rect`, the top one darkest
// and each next one clockwise paler, at most kSpinnerSide across.
void drawActivityIndicator(cairo_t* cairo, ui::Rect rect, const ui::Color& color);
constexpr double kSpinnerSide = 20;
// A light grey box with a cross: what a missing image draws. `what` is logged once.
void drawPlaceholder(cairo_t* cairo, ui::Rect rect, const std::string& what);
// Shared looks: the hairline colour of separators, the colour of bars, the size of a switch.
const ui::Color& separatorColor();
const ui::Color& barColor();
constexpr ui::Size kSwitchSize{51, 31};
// `length` when it is finite, else `ideal`.
double lengthOr(std::optional<double> length, double ideal);
// The rect at `size` placed inside `outer` as the unit point says (0,0 top left, 1,1 bottom right).
ui::Rect placed(ui::Size size, ui::Rect outer, double unitX, double unitY);
// While one lives, what the render draws is reported to `drawn` (when set), in points of a picture drawn at
// `scale`; renders nest (the inner one reports to its own listener).
class DrawnReport {
public:
    DrawnReport(const std::function<void(const DrawnFrame&)>& drawn, double scale);
    ~DrawnReport();
    DrawnReport(const DrawnReport&) = delete;
    DrawnReport& operator=(const DrawnReport&) = delete;

    // Whether anyone listens (so callers skip building names).
    static bool active();
    // Reports `rect`, in the user space of `cairo`, as drawn.
    static void report(cairo_t* cairo, DrawnFrame::Kind kind, const std::string& name, ui::Rect rect);

private:
    const std::function<void(const DrawnFrame&)>* drawn_;
    double scale_;
    DrawnReport* outer_;
};
// Writes "render: <message>" to the error stream the first time `message` is seen in this process.
void logOnce(const std::string& message);

}  // namespace platform::render::internal
