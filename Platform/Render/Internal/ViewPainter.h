// Draws an imperative view tree: each view at its frame (or where its stack view or table cell lays it
// out when it has none), with its layer (background, corner radius, border, shadow, masks-to-bounds, shape
// and gradient sublayers, a shape mask), its content (labels, buttons, image views, segmented controls,
// switches, text views, navigation and tab bars, table section titles) and its subviews on top; scroll
// views move their subviews by the content offset. Hosting views draw their declarative trees, kept out
// of the bars that cover them.
//
// Thread safety: main thread only; one painter per render.
#pragma once

#include "Platform/Render/Renderer.h"
#include "Platform/UI/Geometry.h"

#include <map>
#include <optional>
#include <vector>

typedef struct _cairo cairo_t;

namespace platform::ui {
class Image;
class Label;
class NavigationBar;
class TabBar;
class TableView;
class TableViewCell;
class StackView;
class View;
class ViewController;
class Window;
}  // namespace platform::ui

namespace platform::render::internal {

class ViewPainter {
public:
    ViewPainter(cairo_t* cairo, double scale, const RenderOptions& options) : cairo_(cairo), scale_(scale), options_(options) {}
    ViewPainter(const ViewPainter&) = delete;
    ViewPainter& operator=(const ViewPainter&) = delete;

    // The window's background (white unless set), then its subviews.
    void drawWindow(const ui::Window& window);
    // The view alone at the origin of the canvas (no window needed).
    void drawView(const ui::View& view, ui::Rect rect);

private:
    void collectControllers(const ui::ViewController& controller);
    ui::Rect frameOf(const ui::View& view) const;
    void draw(const ui::View& view, ui::Rect frame);
    void drawLayer(const ui::View& view, ui::Rect bounds);
    // RenderOptions::viewContent's image in place of the view's content.
    void drawReplacement(const ui::View& view, const ui::Image& image, ui::Rect bounds);
    void drawContent(const ui::View& view, ui::Rect bounds);
    void drawSubviews(const ui::View& view, ui::Rect bounds);
    void drawLabel(const ui::Label& label, ui::Rect bounds);
    void drawNavigationBar(const ui::NavigationBar& bar, ui::Rect bounds);
    void drawTabBar(const ui::TabBar& bar, ui::Rect bounds);
    void drawTableTitles(const ui::TableView& table, ui::Rect bounds);
    // Frames for the parts of a cell and the arranged views of a stack view that have none.
    void layOutCell(const ui::TableViewCell& cell);
    void layOutStack(const ui::StackView& stack);
    // The part of `view` that bars and the window's safe area cover, top and bottom.
    ui::EdgeInsets coveredInsets(const ui::View& view) const;

    cairo_t* cairo_;
    double scale_;
    const RenderOptions& options_;
    const ui::Window* window_ = nullptr;
    std::map<const ui::View*, const ui::ViewController*> controllers_;  // a bar's view -> its controller
    std::map<const ui::View*, ui::Rect> laidOut_;
    std::vector<ui::Rect> bars_;  // shown bars in window coordinates: top bars and bottom bars
    std::vector<bool> barIsTop_;
};

// The size a view shows its content at when nothing set its frame: a label's text, a button's title,
// an image, a segmented control's segments, a switch.
ui::Size naturalSize(const ui::View& view);

}  // namespace platform::render::internal
