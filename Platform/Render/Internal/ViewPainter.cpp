/*
 * Paints a view tree onto a cairo surface by recursion, each view inside the coordinate space of
 * its parent. For a window it first walks the controllers to learn which screens are covered and
 * which bars show large titles, then records the rectangles of the shown bars, and only then
 * draws, because content asks those records how much of it the bars hide. Layout happens during
 * drawing: a view writes frames for the views below it into laidOut_, and frameOf prefers these to
 * the views' own frames, so a parent's layout must run before its subviews are drawn. Nothing is
 * written back to the views. Hosting views met on the way are remembered, so that their
 * presentations can be painted after everything else.
 */
#include "Platform/Render/Internal/ViewPainter.h"

#include "Platform/Declarative/HostingController.h"
#include "Platform/Declarative/HostingView.h"
#include "Platform/Render/Internal/ConstraintLayout.h"
#include "Platform/Render/Internal/Drawing.h"
#include "Platform/Render/Internal/ElementPainter.h"
#include "Platform/Render/Internal/ShapePath.h"
#include "Platform/UI/GradientLayer.h"
#include "Platform/UI/Label.h"
#include "Platform/UI/ModalPresentationStyle.h"
#include "Platform/UI/NavigationBar.h"
#include "Platform/UI/NavigationController.h"
#include "Platform/UI/Path.h"
#include "Platform/UI/PresentationController.h"
#include "Platform/UI/ScrollView.h"
#include "Platform/UI/ShapeLayer.h"
#include "Platform/UI/TabBar.h"
#include "Platform/UI/TabBarController.h"
#include "Platform/UI/TableView.h"
#include "Platform/UI/TableViewCell.h"
#include "Platform/UI/ViewController.h"
#include "Platform/UI/Window.h"

#include <cairo.h>

#include <algorithm>

namespace platform::render::internal {

namespace {

// In points. This one length is the space before a cell's first part, between its parts, after its
// labels and right of an accessory that has no frame.
constexpr double kCellMargin = 16;
constexpr double kSectionRadius = 10;
constexpr double kCellGap = 8;

// Both lengths must be zero or less, so a frame of 0 by 44 counts as set and layOutCell leaves
// such a part where it is.
bool isZero(ui::Size size) { return size.width <= 0 && size.height <= 0; }
bool isZero(ui::Rect rect) { return isZero(rect.size); }

// A hidden or fully transparent ancestor hides the view too, so the walk goes up to the root.
// collectBars does not look at visibility, which makes this check necessary before a bar may push
// content aside.
bool shownInWindow(const ui::View& view) {
    for (const ui::View* each = &view; each; each = each->superview().get()) {
        if (each->isHidden() || each->alpha() <= 0) return false;
    }
    return true;
}

// Stopping at a covered view drops its whole subtree, so the bars of screens under a navigation
// controller's top one never count.
void collectBars(const ui::View& view, const std::set<const ui::View*>& covered, std::vector<const ui::View*>& bars) {
    if (covered.count(&view)) return;
    if (dynamic_cast<const ui::NavigationBar*>(&view) || dynamic_cast<const ui::TabBar*>(&view)) bars.push_back(&view);
    for (const auto& subview : view.subviews()) collectBars(*subview, covered, bars);
}

ui::Rect windowRect(const ui::View& view) {
    return {view.convert(ui::Point{}, nullptr), view.frame().size};
}

// The first hosting view in `view`'s tree (the view itself included), depth first, whose tree holds a
// navigation stack; null when there is none.
const declarative::HostingView* stackHost(const ui::View& view) {
    if (const auto* hosting = dynamic_cast<const declarative::HostingView*>(&view)) {
        if (ElementPainter::firstNavigationStack(hosting->host().tree())) return hosting;
    }
    for (const auto& subview : view.subviews()) {
        if (const auto* found = stackHost(*subview)) return found;
    }
    return nullptr;
}

// Where a table's cell sits in its section: the corners it rounds and whether a separator follows it.
struct RowPlace {
    const ui::TableView* table = nullptr;
    uint8_t corners = 0;
    bool separator = false;
};

// Gives an empty place for anything but a cell that is a direct subview of a table and has an
// index path. In an inset grouped section of three rows, row 0 rounds the top corners and row 2
// the bottom ones, and rows 0 and 1 may have separators; a section's single row rounds all four
// corners and has none.
RowPlace rowPlace(const ui::View& view) {
    const auto* cell = dynamic_cast<const ui::TableViewCell*>(&view);
    const auto* table = cell ? dynamic_cast<const ui::TableView*>(view.superview().get()) : nullptr;
    const auto path = table ? table->indexPath(*cell) : std::nullopt;
    if (!path) return {};
    RowPlace place{table, 0, false};
    const bool first = path->row == 0, last = path->row + 1 == table->numberOfRows(path->section);
    if (table->style() == ui::TableStyle::insetGrouped) {
        if (first) place.corners |= uint8_t(ui::RectCorners::topLeft) | uint8_t(ui::RectCorners::topRight);
        if (last) place.corners |= uint8_t(ui::RectCorners::bottomLeft) | uint8_t(ui::RectCorners::bottomRight);
    }
    place.separator = !last && table->separatorStyle == ui::TableSeparatorStyle::singleLine;
    return place;
}

// Whether the top screen's title shows large: a screen asks for large or inline (through its item, or a
// hosted tree through its title's mode), else it looks like the screen below it; the root's bar decides.
bool showsLargeTitle(const ui::NavigationController& navigation) {
    const ui::NavigationBar& bar = const_cast<ui::NavigationController&>(navigation).navigationBar();
    if (!bar.prefersLargeTitles) return false;
    bool large = true;
    // The last screen that asks wins: always, automatic gives large, and always, automatic, never
    // gives inline. With no screen asking, the initial true stands.
    for (const auto& screen : navigation.viewControllers()) {
        const auto mode = const_cast<ui::ViewController&>(*screen).navigationItem().largeTitleDisplayMode;
        std::optional<bool> asked;
        if (mode != ui::LargeTitleDisplayMode::automatic) asked = mode == ui::LargeTitleDisplayMode::always;
        // Only a view that is already loaded is looked at. When both the item and the hosted tree
        // ask, the tree's answer replaces the item's.
        if (const auto* hosting = screen->isViewLoaded() ? dynamic_cast<const declarative::HostingView*>(screen->view().get()) : nullptr) {
            if (const auto tree = ElementPainter::outerTitleIsLarge(hosting->host().tree())) asked = tree;
        }
        if (asked) large = *asked;
    }
    return large;
}

std::string viewName(const ui::View& view) {
    if (const auto& identifier = view.accessibility().identifier) return *identifier;
    return view.debugName();
}

}  // namespace

void ViewPainter::collectControllers(const ui::ViewController& controller) {
    if (const auto* navigation = dynamic_cast<const ui::NavigationController*>(&controller)) {
        collectNavigation(*navigation);
    }
    if (const auto* tabs = dynamic_cast<const ui::TabBarController*>(&controller)) controllers_[&tabs->tabBar()] = tabs;
    for (const auto& child : controller.children()) collectControllers(*child);
    // A presentation is followed only from a controller without a parent; one that a child reports
    // is skipped here.
    if (auto presented = controller.presentedViewController(); presented && !controller.parent()) {
        collectControllers(*presented);
    }
}

void ViewPainter::collectNavigation(const ui::NavigationController& navigation) {
    const ui::NavigationBar& bar = const_cast<ui::NavigationController&>(navigation).navigationBar();
    controllers_[&bar] = &navigation;
    const auto top = navigation.topViewController();
    for (const auto& child : navigation.children()) {
        // These views are left out twice: collectBars ignores their bars and drawSubviews does not
        // draw them.
        if (child != top && child->isViewLoaded()) covered_.insert(child->view().get());
    }
    // The bar is already registered with its controller at this point, but without a loaded top
    // screen or with a hidden bar there is no title to place, so no host and no large title are
    // recorded.
    if (!top || !top->isViewLoaded() || bar.isHidden()) return;
    const auto topView = top->view();
    // Set only when the top screen's view is itself a hosting view, whereas stackHost below also
    // finds one nested deeper in that view.
    if (const auto* hosting = dynamic_cast<const declarative::HostingView*>(topView.get())) barHosts_[&bar] = hosting;
    const auto* replacing = stackHost(*topView);
    // drawHosting looks the host up here to tell its painter that the controller's bar stands in
    // for the stack's own.
    if (replacing) barReplacingHosts_.insert(replacing);
    // A stack inside the screen decides for its own title; otherwise the bar and the top's item do.
    const bool large = replacing ? ElementPainter::chromeOf(*ElementPainter::firstNavigationStack(replacing->host().tree())).largeTitle
                                 : showsLargeTitle(navigation);
    // Being in this map is what marks a bar as large: drawWindow makes its rectangle taller by
    // kLargeTitleHeight. The font falls back to 34 point bold when the bar's attributes name none.
    if (large) largeTitles_.emplace(&bar, bar.largeTitleTextAttributes.font.value_or(ui::Font::system(34, ui::FontWeight::bold)));
}

size_t ViewPainter::firstShownWindowSubview(const ui::Window& window) const {
    const auto& subviews = window.subviews();
    size_t first = 0;
    // Walks the chain of presentations and keeps the highest container index. With the subviews
    // root, sheet container, full-screen container the result is 2, so the first two are not
    // drawn. A presentation still under way is passed over, since what lies beneath it can still
    // be seen, and a container that is not a subview of the window changes nothing.
    for (auto each = window.rootViewController(); each; each = each->presentedViewController()) {
        const auto presented = each->presentedViewController();
        if (!presented || presented->modalPresentationStyle() != ui::ModalPresentationStyle::fullScreen ||
            presented->isBeingPresented()) {
            continue;
        }
        const auto presentation = presented->presentationController();
        const auto container = presentation ? presentation->containerView() : nullptr;
        const auto at = std::find(subviews.begin(), subviews.end(), container);
        if (at != subviews.end()) first = std::max(first, size_t(at - subviews.begin()));
    }
    return first;
}

std::set<const ui::View*> ViewPainter::sheetContainers(const ui::Window& window) const {
    std::set<const ui::View*> containers;
    for (auto each = window.rootViewController(); each; each = each->presentedViewController()) {
        const auto presented = each->presentedViewController();
        if (!presented) continue;
        const auto style = presented->modalPresentationStyle();
        if (style != ui::ModalPresentationStyle::automatic && style != ui::ModalPresentationStyle::pageSheet &&
            style != ui::ModalPresentationStyle::formSheet) {
            continue;
        }
        const auto presentation = presented->presentationController();
        const auto view = presentation ? presentation->presentedView() : nullptr;
        // A view with a background paints its own, so only one without needs the white that
        // drawWindow puts under its container.
        if (!view || view->backgroundColor()) continue;
        if (const auto container = presentation->containerView()) containers.insert(container.get());
    }
    return containers;
}

void ViewPainter::drawWindow(const ui::Window& window) {
    // Must be set before any drawing: coveredInsets returns no insets without it, and drawHosting
    // compares against it to hold presentations back.
    window_ = &window;
    if (auto root = window.rootViewController()) collectControllers(*root);
    const ui::Rect bounds = window.bounds();
    fillRect(cairo_, bounds, window.backgroundColor().value_or(ui::Color::white()));
    const auto& subviews = window.subviews();
    const size_t first = firstShownWindowSubview(window);
    // This pass over the bars finishes before the first view is drawn, because coveredInsets reads
    // bars_ during drawing. It needs covered_ and largeTitles_, which collectControllers has
    // filled by now.
    for (size_t index = first; index < subviews.size(); ++index) {
        std::vector<const ui::View*> bars;
        collectBars(*subviews[index], covered_, bars);
        for (const ui::View* bar : bars) {
            if (!shownInWindow(*bar)) continue;
            ui::Rect rect = windowRect(*bar);
            if (largeTitles_.count(bar)) rect.size.height += kLargeTitleHeight;
            bars_.push_back({rect, dynamic_cast<const ui::NavigationBar*>(bar) != nullptr, subviews[index].get()});
        }
    }
    const auto sheets = sheetContainers(window);
    for (size_t index = first; index < subviews.size(); ++index) {
        if (sheets.count(subviews[index].get())) fillRect(cairo_, frameOf(*subviews[index]), ui::Color::white());
        draw(*subviews[index], frameOf(*subviews[index]));
    }
    // drawHosting filled this list in drawing order during the loop above. The saves and restores
    // in draw are balanced, so the transform is the window's again and bounds means the whole
    // window.
    for (const declarative::HostingView* hosting : hosts_) {
        ElementPainter(cairo_, scale_).drawPresentationsOver(hosting->host(), bounds, window.safeAreaInsets());
    }
}

// On a fresh painter window_ is null, so nothing counts as covered by bars or safe area, and
// hosting views are not told to hold their presentations back.
void ViewPainter::drawView(const ui::View& view, ui::Rect rect) { draw(view, rect); }

// A frame computed during this render wins over the view's own, which may be unset or meant for
// another width.
ui::Rect ViewPainter::frameOf(const ui::View& view) const {
    const auto found = laidOut_.find(&view);
    return found != laidOut_.end() ? found->second : view.frame();
}

// The frame is in the parent's space. After the translation the view's top left corner is the
// origin, so everything below works with bounds that start at zero.
void ViewPainter::draw(const ui::View& view, ui::Rect frame) {
    if (view.isHidden() || view.alpha() <= 0) return;
    const ui::Layer& layer = view.layer();
    const ui::Rect bounds{{}, frame.size};
    cairo_save(cairo_);
    cairo_translate(cairo_, frame.origin.x, frame.origin.y);
    if (DrawnReport::active()) DrawnReport::report(cairo_, DrawnFrame::Kind::view, viewName(view), bounds);
    // Runs before the content and subviews are drawn, since they take their places from laidOut_.
    // A view that constraints place does not start a solve of its own here.
    if (!placedByConstraints(view)) layOutConstraints(view, frame.size);
    // The view and its subviews are drawn into a group and faded once as a whole. At alpha 0.5 an
    // opaque subview over another still hides it completely; fading each one separately would let
    // the lower one show through.
    if (view.alpha() < 1) cairo_push_group(cairo_);
    const RowPlace row = rowPlace(view);
    const auto body = [&] {
        // The clips below add up, as cairo intersects each new one with those before it. This save
        // confines them to the layer and content, so the border, drawn after the restore, is cut
        // by none of them.
        cairo_save(cairo_);
        if (row.corners != 0) {
            // The sections of an inset grouped table are cards: their first and last rows round its corners.
            addPath(cairo_, ui::Path::roundedRect(bounds, ui::RectCorners(row.corners), {kSectionRadius, kSectionRadius}));
            cairo_clip(cairo_);
        }
        if (layer.masksToBounds()) {
            addRoundedRect(cairo_, bounds, layer.cornerRadius());
            cairo_clip(cairo_);
        }
        if (const auto* mask = dynamic_cast<const ui::ShapeLayer*>(layer.mask().get()); mask && mask->path) {
            cairo_translate(cairo_, mask->frame().origin.x, mask->frame().origin.y);
            addPath(cairo_, *mask->path);
            // Cairo keeps path points already transformed, so moving back does not move the mask.
            // It only returns the origin to the view's corner for the drawing that follows the
            // clip.
            cairo_translate(cairo_, -mask->frame().origin.x, -mask->frame().origin.y);
            cairo_clip(cairo_);
        }
        drawLayer(view, bounds);
        // A replacement stands in for the content and all subviews, which are then not visited at
        // all; the background, sublayers, clips and border are still drawn.
        const auto replaced = options_.viewContent ? options_.viewContent(view) : std::nullopt;
        if (replaced) {
            drawReplacement(view, *replaced, bounds);
        } else {
            drawContent(view, bounds);
            drawSubviews(view, bounds);
        }
        cairo_restore(cairo_);
        if (layer.borderWidth() > 0) {
            strokeRect(cairo_, bounds, layer.borderColor().value_or(ui::Color::black()), layer.borderWidth(),
                       layer.cornerRadius());
        }
    };
    if (layer.shadowColor() && layer.shadowOpacity() > 0) {
        // The two opacities multiply: a shadow color with alpha 0.5 at shadow opacity 0.5 is drawn
        // at 0.25.
        drawShadowed(cairo_, layer.shadowColor()->withAlpha(layer.shadowColor()->alpha() * layer.shadowOpacity()),
                     layer.shadowRadius(), {layer.shadowOffset().width, layer.shadowOffset().height}, body);
    } else {
        body();
    }
    if (row.separator) {
        const ui::EdgeInsets inset = row.table->separatorInset;
        // One device pixel thick along the bottom edge: at scale 2 a row 44 points high gets its
        // line from 43.5 to 44. It lies outside the row's clips but inside the alpha group, so it
        // fades with the row.
        fillRect(cairo_, {{inset.left, bounds.size.height - 1 / scale_},
                          {std::max(bounds.size.width - inset.left - inset.right, 0.0), 1 / scale_}},
                 row.table->separatorColor.value_or(separatorColor()));
    }
    // Must be the same condition as for the push above, or cairo's group stack would be
    // unbalanced.
    if (view.alpha() < 1) {
        cairo_pop_group_to_source(cairo_);
        cairo_paint_with_alpha(cairo_, view.alpha());
    }
    cairo_restore(cairo_);
}

void ViewPainter::drawReplacement(const ui::View& view, const ui::Image& image, ui::Rect bounds) {
    // The part no bar covers, filled across; the image keeps its proportions from the top and is cut below.
    const ui::Rect area = bounds.insetBy(coveredInsets(view, bounds));
    const ui::Size size = image.size();
    // The height below is divided by the image's width, so a width of zero has to leave here.
    if (size.width <= 0 || area.size.width <= 0) {
        drawPlaceholder(cairo_, area, "a view's content");
        return;
    }
    cairo_save(cairo_);
    cairo_rectangle(cairo_, area.origin.x, area.origin.y, area.size.width, area.size.height);
    cairo_clip(cairo_);
    // The width decides the scale: an image of 200 by 600 in an area 100 wide is drawn 100 by 300,
    // and the clip cuts what reaches below the area.
    internal::drawImage(cairo_, image, {area.origin, {area.size.width, area.size.width * size.height / size.width}});
    cairo_restore(cairo_);
}

void ViewPainter::drawLayer(const ui::View& view, ui::Rect bounds) {
    const ui::Layer& layer = view.layer();
    if (const auto background = layer.backgroundColor()) fillRect(cairo_, bounds, *background, layer.cornerRadius());
    for (const auto& sublayer : layer.sublayers()) {
        const ui::Rect frame = sublayer->frame();
        if (const auto* gradient = dynamic_cast<const ui::GradientLayer*>(sublayer.get())) {
            fillGradient(cairo_, frame, gradient->colors, gradient->startPoint, gradient->endPoint,
                         gradient->locations.value_or(std::vector<double>{}));
        } else if (const auto* shape = dynamic_cast<const ui::ShapeLayer*>(sublayer.get()); shape && shape->path) {
            cairo_save(cairo_);
            cairo_translate(cairo_, frame.origin.x, frame.origin.y);
            if (shape->fillColor) {
                addPath(cairo_, *shape->path);
                setColor(cairo_, *shape->fillColor);
                cairo_fill(cairo_);
            }
            if (shape->strokeColor) {
                // cairo_fill clears the current path, so it is added again for the stroke.
                // Stroking second keeps the inner half of the line from being hidden by the fill.
                addPath(cairo_, *shape->path);
                setColor(cairo_, *shape->strokeColor);
                cairo_set_line_width(cairo_, shape->lineWidth);
                cairo_stroke(cairo_);
            }
            cairo_restore(cairo_);
        } else if (sublayer->backgroundColor()) {
            fillRect(cairo_, frame, *sublayer->backgroundColor(), sublayer->cornerRadius());
        }
    }
}

void ViewPainter::drawHosting(const declarative::HostingView& hosting, ui::Rect bounds) {
    ElementPainter painter(cairo_, scale_);
    painter.setStackBarReplaced(barReplacingHosts_.count(&hosting) > 0);
    if (window_ && hosting.window().get() == window_) {
        painter.setDrawsPresentations(false);  // drawn over the whole window, last
        hosts_.push_back(&hosting);
    }
    painter.drawHost(hosting.host(), bounds, coveredInsets(hosting, bounds));
    // The places come from the declarative layout, so they are read after drawHost. drawSubviews
    // draws the subviews after this returns, and frameOf then finds these rectangles.
    for (const RepresentablePlacement& placement : painter.representables()) {
        if (auto view = hosting.representableView(*placement.representable)) laidOut_[view.get()] = placement.rect;
    }
}

void ViewPainter::drawSubviews(const ui::View& view, ui::Rect bounds) {
    // These three steps only fill laidOut_ for the views below, apart from the hosting tree, which
    // is also painted here and so lies under the subviews.
    if (const auto* hosting = dynamic_cast<const declarative::HostingView*>(&view)) drawHosting(*hosting, bounds);
    if (const auto* cell = dynamic_cast<const ui::TableViewCell*>(&view)) layOutCell(*cell, bounds);
    if (const auto* table = dynamic_cast<const ui::TableView*>(&view)) layOutRows(*table, bounds);
    cairo_save(cairo_);
    if (const auto* scroll = dynamic_cast<const ui::ScrollView*>(&view)) {
        cairo_rectangle(cairo_, 0, 0, bounds.size.width, bounds.size.height);
        cairo_clip(cairo_);
        // A table's content starts below the bars that cover it: with 88 points covered and a
        // content offset of 50, it moves down by 38. The insets have to be taken before the
        // translation, because coveredInsets finds the view through the current transform.
        const double shift = dynamic_cast<const ui::TableView*>(&view) ? coveredInsets(view, bounds).top : 0;
        cairo_translate(cairo_, -scroll->contentOffset().x, -scroll->contentOffset().y + shift);
        if (const auto* table = dynamic_cast<const ui::TableView*>(&view)) drawTableTitles(*table, bounds);
    }
    for (const auto& subview : view.subviews()) {
        if (covered_.count(subview.get())) continue;
        draw(*subview, frameOf(*subview));
    }
    cairo_restore(cairo_);
}

ui::EdgeInsets ViewPainter::coveredInsets(const ui::View& view, ui::Rect bounds) const {
    if (!window_ || view.window().get() != window_) return {};
    // Where the view is drawn, in the window's points (its frame may not be where it is drawn).
    double x1 = bounds.minX(), y1 = bounds.minY(), x2 = bounds.maxX(), y2 = bounds.maxY();
    // The transform gives device pixels, and dividing by the scale turns them into window points.
    // This is why the method must be called while the transform is still that of the view being
    // asked about.
    cairo_user_to_device(cairo_, &x1, &y1);
    cairo_user_to_device(cairo_, &x2, &y2);
    const ui::Rect rect{{x1 / scale_, y1 / scale_}, {(x2 - x1) / scale_, (y2 - y1) / scale_}};
    const ui::EdgeInsets safe = window_->safeAreaInsets();
    // How far the safe area reaches into the view from each end; negative when it does not. With a
    // safe top of 47, a view at y 0 gets 47 and one at y 200 gets -153, which the clamp at the end
    // makes 0.
    double top = safe.top - rect.minY(), bottom = rect.maxY() - (window_->bounds().size.height - safe.bottom);
    // Only the bars of the same layer of the window cover it: a presentation lies above its presenter's.
    const ui::View* layer = &view;
    while (layer->superview() && layer->superview().get() != window_) layer = layer->superview().get();
    for (const ShownBar& shown : bars_) {
        const ui::Rect bar = shown.rect;
        // Bars beside the view do not cover it, and touching edges do not count as overlap.
        if (shown.layer != layer || bar.maxX() <= rect.minX() || bar.minX() >= rect.maxX()) continue;
        // The deepest reach wins rather than the sum, since a bar and the safe area overlap: a
        // safe top of 47 and a bar ending at 91 cover 91 points of a view at y 0.
        if (shown.top) top = std::max(top, bar.maxY() - rect.minY());
        else bottom = std::max(bottom, rect.maxY() - bar.minY());
    }
    return {std::clamp(top, 0.0, rect.size.height), 0, std::clamp(bottom, 0.0, rect.size.height), 0};
}

void ViewPainter::layOutConstraints(const ui::View& view, ui::Size size) {
    // Passing frameOf lets the solver see views where this render has already put them, not just
    // at their own frames.
    const auto frames = solveConstraints(view, size, [this](const ui::View& each) { return frameOf(each); }, intrinsicSize);
    for (const auto& [placed, frame] : frames) laidOut_[placed] = frame;
}

void ViewPainter::layOutRows(const ui::TableView& table, ui::Rect bounds) {
    // Rows were laid out for the table's own width; drawn at another one (a representable's place), they
    // follow it.
    const double own = table.frame().size.width;
    // A table drawn at its own width keeps its rows' frames, and one that has no width yet gives
    // nothing to compare with.
    if (own == bounds.size.width || own <= 0) return;
    const double margin = table.style() == ui::TableStyle::insetGrouped ? ui::TableView::insetGroupedMargin : 0;
    for (const auto& subview : table.subviews()) {
        const ui::Rect frame = subview->frame();
        if (dynamic_cast<const ui::TableViewCell*>(subview.get())) {
            // Only x and width change; the vertical position and height stay as they were. Other
            // subviews follow only if they spanned the table's old width, so a narrower one keeps
            // its frame.
            laidOut_[subview.get()] = {{margin, frame.origin.y}, {std::max(bounds.size.width - 2 * margin, 0.0), frame.size.height}};
        } else if (frame.size.width == own) {
            laidOut_[subview.get()] = {frame.origin, {bounds.size.width, frame.size.height}};
        }
    }
}

void ViewPainter::layOutCell(const ui::TableViewCell& cell, ui::Rect given) {
    const ui::Rect bounds{{}, given.size};
    double contentRight = bounds.size.width;
    // Only an accessory without a frame is placed, and its left edge less kCellGap then ends the
    // content: starting at 362, it leaves 354. One with a frame ends the content at its left edge,
    // with no gap.
    if (auto accessory = cell.accessoryView(); accessory && isZero(accessory->frame())) {
        const ui::Size size = naturalSize(*accessory);
        const ui::Rect rect = placed(size, {{}, {bounds.size.width - kCellMargin, bounds.size.height}}, 1, 0.5);
        laidOut_[accessory.get()] = rect;
        contentRight = rect.minX() - kCellGap;
    } else if (accessory) {
        contentRight = accessory->frame().minX();
    }
    auto content = cell.contentView();
    if (!content) return;
    // The content view keeps its frame only if that is exactly as wide as the cell is drawn;
    // otherwise it runs from the left edge to contentRight.
    if (isZero(content->frame()) || content->frame().size.width != bounds.size.width) {
        laidOut_[content.get()] = {{}, {contentRight, bounds.size.height}};
    }
    // Read after the step above, so that a new content frame is the one the parts are fitted into.
    const ui::Rect inside = frameOf(*content);
    double x = kCellMargin;
    std::vector<const ui::View*> labels;
    for (const auto& part : content->subviews()) {
        // Parts with a frame or with constraints have their place already. Labels are put aside,
        // because their width depends on what the other parts leave: a part 24 wide moves x from
        // 16 to 56.
        if (!isZero(part->frame()) || placedByConstraints(*part)) continue;
        if (dynamic_cast<const ui::Label*>(part.get())) {
            labels.push_back(part.get());
            continue;
        }
        const ui::Size size = naturalSize(*part);
        laidOut_[part.get()] = placed(size, {{x, 0}, {size.width, inside.size.height}}, 0, 0.5);
        x += size.width + kCellMargin;
    }
    // In a content view 390 wide with x at 56 this leaves 318. The labels share it: one takes it
    // all, a value style gives the first the left 159 and the next the right 159, and other styles
    // stack them in equal heights, 22 each for two in 44.
    const double width = std::max(inside.size.width - x - kCellMargin, 0.0);
    const bool beside = cell.style() == ui::CellStyle::value1 || cell.style() == ui::CellStyle::value2;
    for (size_t index = 0; index < labels.size(); ++index) {
        if (labels.size() == 1) {
            laidOut_[labels[index]] = {{x, 0}, {width, inside.size.height}};
        } else if (beside) {
            laidOut_[labels[index]] = {{x + (index == 0 ? 0 : width / 2), 0}, {width / 2, inside.size.height}};
        } else {
            const double half = inside.size.height / double(labels.size());
            laidOut_[labels[index]] = {{x, half * double(index)}, {width, half}};
        }
    }
}

}  // namespace platform::render::internal
