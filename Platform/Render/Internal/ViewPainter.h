// Draws an imperative view tree as the user sees it: each view at its frame, or where auto layout, its
// stack view, its table or the declarative layout around it (a representable's view) puts it, with its
// layer (background, corner radius, border, shadow, masks-to-bounds, shape and gradient sublayers, a
// shape mask), its content (labels, buttons, image views, segmented controls, switches, text views,
// navigation and tab bars, table section titles) and its subviews on top; scroll views move their
// subviews by the content offset.
//
// What the screen shows and no more: a navigation controller shows its top screen only; a full-screen
// presentation hides what is under it, other presentations let it show through; a navigation stack inside
// a screen of a navigation controller shows its title and items in that controller's bar rather than a
// second bar. Hosting views draw their declarative trees, kept out of the bars that cover them; the
// sheets and alerts of those trees are drawn over the whole window, last.
//
// Thread safety: main thread only; one painter per render.
#pragma once

#include "Platform/Render/Renderer.h"
#include "Platform/UI/Font.h"
#include "Platform/UI/Geometry.h"

#include <map>
#include <optional>
#include <set>
#include <vector>

typedef struct _cairo cairo_t;

namespace platform::declarative {
class HostingView;
}

namespace platform::ui {
class Image;
class Label;
class NavigationBar;
class NavigationController;
class TabBar;
class TableView;
class TableViewCell;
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

    // The window's background (white unless set), then its subviews, then the trees' presentations.
    void drawWindow(const ui::Window& window);
    // The view alone at the origin of the canvas (no window needed).
    void drawView(const ui::View& view, ui::Rect rect);

private:
    void collectControllers(const ui::ViewController& controller);
    void collectNavigation(const ui::NavigationController& navigation);
    ui::Rect frameOf(const ui::View& view) const;
    void draw(const ui::View& view, ui::Rect frame);
    void drawLayer(const ui::View& view, ui::Rect bounds);
    // RenderOptions::viewContent's image in place of the view's content.
    void drawReplacement(const ui::View& view, const ui::Image& image, ui::Rect bounds);
    void drawContent(const ui::View& view, ui::Rect bounds);
    void drawSubviews(const ui::View& view, ui::Rect bounds);
    void drawHosting(const declarative::HostingView& hosting, ui::Rect bounds);
    void drawLabel(const ui::Label& label, ui::Rect bounds);
    void drawNavigationBar(const ui::NavigationBar& bar, ui::Rect bounds);
    void drawTabBar(const ui::TabBar& bar, ui::Rect bounds);
    void drawTableTitles(const ui::TableView& table, ui::Rect bounds);
    // Frames for the parts of a cell that have none, for a table's rows at the width it is drawn at, and
    // for the views that `view` (drawn at `size`) places by constraints.
    void layOutCell(const ui::TableViewCell& cell, ui::Rect bounds);
    void layOutRows(const ui::TableView& table, ui::Rect bounds);
    void layOutConstraints(const ui::View& view, ui::Size size);
    // The part of `view`, drawn at `bounds` (in the current user space), that bars and the window's safe
    // area cover, top and bottom.
    ui::EdgeInsets coveredInsets(const ui::View& view, ui::Rect bounds) const;
    // The window's subviews from the one a full-screen presentation puts over everything under it.
    size_t firstShownWindowSubview(const ui::Window& window) const;
    // The window's subviews that hold a sheet presented without a style of its own (automatic, page or form
    // sheet) whose view has no background: they are drawn over the system background, as the platform
    // draws such a screen, not over what they present on.
    std::set<const ui::View*> sheetContainers(const ui::Window& window) const;

    cairo_t* cairo_;
    double scale_;
    const RenderOptions& options_;
    const ui::Window* window_ = nullptr;
    std::map<const ui::View*, const ui::ViewController*> controllers_;  // a bar's view -> its controller
    // The hosting view of a navigation controller's top screen: its first navigation stack's chrome goes
    // into the controller's bar, by the bar's view.
    std::map<const ui::View*, const declarative::HostingView*> barHosts_;
    std::set<const declarative::HostingView*> barReplacingHosts_;
    // Navigation bars that show their top screen's title large, in this font, under their row.
    std::map<const ui::View*, ui::Font> largeTitles_;
    // Views of screens a navigation controller keeps under its top one.
    std::set<const ui::View*> covered_;
    std::map<const ui::View*, ui::Rect> laidOut_;
    // Shown bars in window coordinates, top (navigation) or bottom (tab) bars, with the window's subview
    // they lie in.
    struct ShownBar {
        ui::Rect rect;
        bool top;
        const ui::View* layer;
    };
    std::vector<ShownBar> bars_;
    // Hosting views drawn in the window, for their presentations.
    std::vector<const declarative::HostingView*> hosts_;
};

// The size a view shows its content at when nothing set its frame: a label's text, a button's title,
// an image, a segmented control's segments, a switch.
ui::Size naturalSize(const ui::View& view);
// The view's intrinsic content size for auto layout at a width (none: unwrapped); negative lengths where
// it has none.
ui::Size intrinsicSize(const ui::View& view, std::optional<double> width);

}  // namespace platform::render::internal
