// Drawing into a bitmap: the operations a drawing block of GraphicsImageRenderer calls. Units are points,
// the origin is the top left and y grows downwards; transforms apply to what is drawn after them. Colours
// are taken as sRGB components.
//
// Thread safety: used only inside its drawing block, on that block's thread.
#pragma once

#include "Platform/UI/Color.h"
#include "Platform/UI/Export.h"
#include "Platform/UI/Geometry.h"

struct _cairo;

namespace platform::ui {

class Image;
class Path;

// How drawn colour combines with what is there: normal (source over), colour burn (darkens what is there
// by the drawn colour), source-in (the drawn colour where something is, with that coverage as alpha).
enum class BlendMode : uint8_t { normal, colorBurn, sourceIn, sourceOver };

class PLATFORM_UI_EXPORT GraphicsContext {
public:
    GraphicsContext(const GraphicsContext&) = delete;
    GraphicsContext& operator=(const GraphicsContext&) = delete;

    void setFillColor(Color color);
    void setStrokeColor(Color color);
    void setLineWidth(double width);
    void setBlendMode(BlendMode mode);
    void translate(double x, double y);
    void scale(double sx, double sy);

    void fill(Rect rect);
    // The ellipse inscribed in `rect`.
    void fillEllipse(Rect rect);
    // The inside of `path` by the non-zero winding rule, antialiased.
    void fill(const Path& path);
    // The outline of `path` with the line width, centred on it.
    void stroke(const Path& path);
    // The image upright (its orientation applied), scaled into `rect`; nothing for an image without bitmap.
    void draw(const Image& image, Rect rect);
    // The stored bitmap as it is (no orientation) scaled into `rect` with its first row at the rect's
    // bottom, as the platform's bitmap drawing does in its y-up space: code flips the space first to
    // have it upright.
    void drawBitmap(const Image& image, Rect rect);

private:
    friend class GraphicsImageRenderer;
    explicit GraphicsContext(_cairo* cairo) : cairo_(cairo) {}

    void setSource(Color color);
    void applyBlendMode();
    void drawStored(const Image& image);

    _cairo* cairo_;
    Color fill_ = Color::black(), stroke_ = Color::black();
    double lineWidth_ = 1;
    BlendMode blendMode_ = BlendMode::normal;
};

}  // namespace platform::ui
