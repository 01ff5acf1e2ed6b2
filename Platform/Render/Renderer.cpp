/*
 * Turns a window, a hosting controller's view or a declarative host into PNG bytes. The three
 * renderPNG overloads assert the main thread, then hand a size and a drawing callback to one
 * shared routine, which checks the size, makes the cairo surface, runs the callback, encodes the
 * pixels and frees the surface. A refused size or scale, a std::exception from the drawing or a
 * failed encoding comes back as a failed Result carrying a RenderError.
 */
#include "Platform/Render/Renderer.h"

#include "Platform/Declarative/Host.h"
#include "Platform/Declarative/HostingController.h"
#include "Platform/Dispatch/QueueAssertion.h"
#include "Platform/Render/Internal/ElementPainter.h"
#include "Platform/Render/Internal/PNGEncoder.h"
#include "Platform/Render/Internal/Drawing.h"
#include "Platform/Render/Internal/ViewPainter.h"
#include "Platform/UI/Testing/ScreenPicture.h"
#include "Platform/UI/View.h"
#include "Platform/UI/Window.h"

#include <cairo.h>

#include <cmath>
#include <functional>
#include <optional>

namespace platform::render {

namespace {

using Drawing = std::function<void(cairo_t*)>;

foundation::Result<foundation::Data> failure(const std::string& text) {
    return foundation::Result<foundation::Data>::failure(foundation::makeError(RenderError(text)));
}

// A canvas of `size` points at `scale`, drawn by `draw` and encoded as PNG.
foundation::Result<foundation::Data> picture(ui::Size size, const RenderOptions& options, const Drawing& draw) {
    const double scale = options.scale;
    // Written as a negated comparison so that NaN is refused too, since NaN > 0 is false; infinity
    // needs the separate test.
    if (!(scale > 0) || !std::isfinite(scale)) return failure("the scale must be above 0");
    // Rounds up so that a part of a pixel still gets a whole one: 10.2 points at scale 2 are 20.4
    // pixels, hence 21.
    const double width = std::ceil(size.width * scale), height = std::ceil(size.height * scale);
    if (!(width >= 1) || !(height >= 1)) return failure("nothing to draw: the picture would have no pixels");
    // Must come before the int casts below: it bounds the values, infinite ones included, to what
    // an int can hold.
    if (width > kMaximumPictureSide || height > kMaximumPictureSide) {
        return failure("the picture would be larger than 4096 x 4096 pixels");
    }
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, int(width), int(height));
    if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(surface);
        return failure("no memory for the picture");
    }
    cairo_t* cairo = cairo_create(surface);
    cairo_scale(cairo, scale, scale);
    // Coordinates are points from here on, so the clip follows the exact size, not the rounded-up
    // pixel size.
    cairo_rectangle(cairo, 0, 0, size.width, size.height);
    cairo_clip(cairo);
    // Stays empty while the drawing goes well; only then is the surface encoded, and both cairo
    // objects are released on either path.
    std::string problem;
    try {
        internal::DrawnReport report(options.drawn, scale);
        draw(cairo);
    } catch (const std::exception& error) {
        problem = error.what();
    }
    cairo_destroy(cairo);
    std::optional<foundation::Data> png;
    if (problem.empty()) {
        png = internal::encodePNG(surface);
        if (!png) problem = "the PNG encoding failed";
    }
    cairo_surface_destroy(surface);
    if (!problem.empty()) return failure("drawing failed: " + problem);
    return foundation::Result<foundation::Data>::success(std::move(*png));
}

// Installs renderPNG as the drivers' screen painter when the library is loaded.
[[maybe_unused]] const bool installedAsScreenPainter = [] {
    ui::testing::setScreenPainter([](const ui::Window& window) { return renderPNG(window); });
    return true;
}();

}  // namespace

foundation::Result<foundation::Data> renderPNG(const ui::Window& window, const RenderOptions& options) {
    DISPATCH_ASSERT_MAIN_THREAD();
    return picture(window.bounds().size, options, [&](cairo_t* cairo) {
        internal::ViewPainter(cairo, options.scale, options).drawWindow(window);
    });
}

foundation::Result<foundation::Data> renderPNG(declarative::HostingController& controller,
                                               const RenderOptions& options) {
    DISPATCH_ASSERT_MAIN_THREAD();
    const auto view = controller.view();
    return picture(view->bounds().size, options, [&](cairo_t* cairo) {
        // A new cairo image surface starts transparent, so white goes under whatever the view
        // leaves unpainted.
        internal::fillRect(cairo, view->bounds(), ui::Color::white());
        internal::ViewPainter(cairo, options.scale, options).drawView(*view, view->bounds());
    });
}

foundation::Result<foundation::Data> renderPNG(const declarative::Host& host, ui::Size size,
                                               const RenderOptions& options) {
    DISPATCH_ASSERT_MAIN_THREAD();
    return picture(size, options, [&](cairo_t* cairo) {
        const ui::Rect bounds{{}, size};
        internal::fillRect(cairo, bounds, ui::Color::white());
        internal::ElementPainter(cairo, options.scale).drawHost(host, bounds, {});
    });
}

}  // namespace platform::render
