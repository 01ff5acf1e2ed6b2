// Screens as pictures: draws the retained trees of the UI layers into PNG bytes over cairo and pango, as
// the user would see them. A window is drawn with its views at their frames, or where auto layout puts them
// (their constraints solved, stack views arranged), with their layers, texts, images, tables and bars;
// hosting views draw their declarative trees laid out at the view's size (stacks, frames, paddings,
// spacers, texts measured and wrapped between words by pango, lists, shapes, images), their representables'
// views where that layout puts them, and their open sheets and alerts over the whole window. A navigation
// controller shows its top screen only, and one bar: a navigation stack inside that screen shows its title
// and items there. Presented controllers are drawn over their presenters, which show only where the
// presentation does not cover them (nothing under a full-screen one).
//
// Texts use only fonts that the FontRegistry knows, plus the fixed free fonts that stand for the system
// fonts, with hinting off: the same tree gives the same bytes on every machine. A missing image or font
// draws a placeholder and is logged once per name. Pictures are at most 4,096 pixels on a side.
//
// Loading this library installs renderPNG as the test drivers' screen painter
// (Platform/UI/Testing/ScreenPicture.h), so drivers' snapshot(path) works in any program that links it.
//
// Thread safety: main thread only (it reads the trees); never throws (failures come back as results).
#pragma once

#include "Platform/Foundation/Data.h"
#include "Platform/Foundation/Error.h"
#include "Platform/Foundation/Result.h"
#include "Platform/Render/Export.h"
#include "Platform/UI/Geometry.h"
#include "Platform/UI/Image.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace platform::ui {
class View;
class Window;
}  // namespace platform::ui

namespace platform::declarative {
class Host;
class HostingController;
}  // namespace platform::declarative

namespace platform::render {

// Something a render drew and where, in points of the picture (for tests that check the layout).
struct DrawnFrame {
    enum class Kind : uint8_t {
        view,           // a view: its accessibility identifier, else its class name
        element,        // a declarative element with an accessibility identifier: the identifier
        text,           // a text drawn: the text
        navigationBar,  // a navigation bar drawn (a view's or a navigation stack's): its title
        placeholder     // a placeholder drawn for what is missing: what it stands for
    };
    Kind kind;
    std::string name;
    ui::Rect rect;
};

struct RenderOptions {
    // Pixels per point.
    double scale = 2;
    // Hears each thing drawn, in drawing order; none: nothing is reported.
    std::function<void(const DrawnFrame&)> drawn;
    // An image drawn in place of what a view shows (a web view's snapshot): across the part of the view
    // that no bar covers, from its top, in proportion; none draws the view as usual.
    std::function<std::optional<ui::Image>(const ui::View&)> viewContent;
};

// Why no picture was made: an empty or oversized canvas, a scale not above 0, a failed encoding.
class PLATFORM_RENDER_EXPORT RenderError : public foundation::Error {
public:
    explicit RenderError(std::string text) : text_(std::move(text)) {}
    std::string description() const override { return text_; }

private:
    std::string text_;
};

constexpr int kMaximumPictureSide = 4096;

// The window at its size, everything in it drawn; PNG bytes or a RenderError.
PLATFORM_RENDER_EXPORT foundation::Result<foundation::Data> renderPNG(const ui::Window& window,
                                                                      const RenderOptions& options = {});
// The controller's view at its size (it is loaded if it was not).
PLATFORM_RENDER_EXPORT foundation::Result<foundation::Data> renderPNG(declarative::HostingController& controller,
                                                                      const RenderOptions& options = {});
// A host's latest tree laid out at `size`, with its open presentations.
PLATFORM_RENDER_EXPORT foundation::Result<foundation::Data> renderPNG(const declarative::Host& host, ui::Size size,
                                                                      const RenderOptions& options = {});

}  // namespace platform::render
