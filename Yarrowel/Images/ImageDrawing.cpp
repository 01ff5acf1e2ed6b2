/*
 * Draws both pictures into off-screen canvases, where the order of the drawing steps decides the
 * result.
 */
#include "Yarrowel/Images/ImageDrawing.h"

#include "Platform/UI/GraphicsImageRenderer.h"

namespace yarrowel {

namespace ui = platform::ui;

std::optional<ui::Image> tintedImage(const ui::Image& image, const ui::Color& color, double scale) {
    if (!image.hasBitmap()) return std::nullopt;
    const ui::Size size = image.size();
    return ui::GraphicsImageRenderer(size, scale).image([&](ui::GraphicsContext& context) {
        const ui::Rect rect{{0, 0}, size};
        context.setFillColor(color);
        // Together these two calls map y to height - y: in a picture 32 high, y = 4 lands at 28.
        // Scaling first would push the drawing off the canvas.
        context.translate(0, size.height);
        context.scale(1, -1);
        context.setBlendMode(ui::BlendMode::colorBurn);
        context.drawBitmap(image, rect);
        // Source-in keeps the fill only where the canvas already has coverage, so the bitmap has
        // to be drawn before it.
        context.setBlendMode(ui::BlendMode::sourceIn);
        context.fill(rect);
    });
}

ui::Image circledIconImage(const ui::Image& icon, std::optional<ui::Color> circleColor, ui::Size iconSize,
                           ui::Size canvasSize, ui::Point center, double scale) {
    auto drawn = ui::GraphicsImageRenderer(canvasSize, scale).image([&](ui::GraphicsContext& context) {
        if (circleColor) {
            context.setFillColor(*circleColor);
            context.fillEllipse({{0, 0}, canvasSize});
        }
        // A 16-point icon centred on (16, 16) starts at (8, 8); a 32-point one starts at (0, 0).
        const ui::Point origin{center.x - iconSize.width / 2, center.y - iconSize.height / 2};
        context.draw(icon, {origin, iconSize});
    });
    return drawn.value_or(ui::Image());
}

}  // namespace yarrowel
