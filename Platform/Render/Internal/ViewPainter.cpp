#include "Platform/Render/Internal/ViewPainter.h"

#include "Platform/Declarative/HostingView.h"
#include "Platform/Render/Internal/Drawing.h"
#include "Platform/Render/Internal/ElementPainter.h"
#include "Platform/Render/Internal/ShapePath.h"
#include "Platform/UI/GradientLayer.h"
#include "Platform/UI/Label.h"
#include "Platform/UI/NavigationBar.h"
#include "Platform/UI/NavigationController.h"
#include "Platform/UI/ScrollView.h"
#include "Platform/UI/ShapeLayer.h"
#include "Platform/UI/StackView.h"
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

constexpr double kCellMargin = 16;
constexpr double kCellGap = 8;

bool isZero(ui::Size size) { return size.width <= 0 && size.height <= 0; }
bool isZero(ui::Rect rect) { return isZero(rect.size); }

bool shownInWindow(const ui::View& view) {
    for (const ui::View* each = &view; each; each = each->superview().get()) {
        if (each->isHidden() || each->alpha() <= 0) return false;
    }
    return true;
}

void collectBars(const ui::View& view, std::vector<const ui::View*>& bars) {
    if (dynamic_cast<const ui::NavigationBar*>(&view) || dynamic_cast<const ui::TabBar*>(&view)) bars.push_back(&view);
    for (const auto& subview : view.subviews()) collectBars(*subview, bars);
}

ui::Rect windowRect(const ui::View& view) {
    return {view.convert(ui::Point{}, nullptr), view.frame().size};
}

}  // namespace

void ViewPainter::collectControllers(const ui::ViewController& controller) {
    if (const auto* navigation = dynamic_cast<const ui::NavigationController*>(&controller)) {
        controllers_[&const_cast<ui::NavigationController*>(navigation)->navigationBar()] = navigation;
    }
    if (const auto* tabs = dynamic_cast<const ui::TabBarController*>(&controller)) controllers_[&tabs->tabBar()] = tabs;
    for (const auto& child : controller.children()) collectControllers(*child);
    if (auto presented = controller.presentedViewController(); presented && !controller.parent()) {
        collectControllers(*presented);
    }
}

void ViewPainter::drawWindow(const ui::Window& window) {
    window_ = &window;
    if (auto root = window.rootViewController()) collectControllers(*root);
    std::vector<const ui::View*> bars;
    collectBars(window, bars);
    for (const ui::View* bar : bars) {
        if (!shownInWindow(*bar)) continue;
        bars_.push_back(windowRect(*bar));
        barIsTop_.push_back(dynamic_cast<const ui::NavigationBar*>(bar) != nullptr);
    }
    const ui::Rect bounds = window.bounds();
    fillRect(cairo_, bounds, window.backgroundColor().value_or(ui::Color::white()));
    drawSubviews(window, bounds);
}

void ViewPainter::drawView(const ui::View& view, ui::Rect rect) { draw(view, rect); }

ui::Rect ViewPainter::frameOf(const ui::View& view) const {
    const auto found = laidOut_.find(&view);
    return found != laidOut_.end() ? found->second : view.frame();
}

void ViewPainter::draw(const ui::View& view, ui::Rect frame) {
    if (view.isHidden() || view.alpha() <= 0) return;
    const ui::Layer& layer = view.layer();
    const ui::Rect bounds{{}, frame.size};
    cairo_save(cairo_);
    cairo_translate(cairo_, frame.origin.x, frame.origin.y);
    if (view.alpha() < 1) cairo_push_group(cairo_);
    const auto body = [&] {
        cairo_save(cairo_);
        if (layer.masksToBounds()) {
            addRoundedRect(cairo_, bounds, layer.cornerRadius());
            cairo_clip(cairo_);
        }
        if (const auto* mask = dynamic_cast<const ui::ShapeLayer*>(layer.mask().get()); mask && mask->path) {
            cairo_translate(cairo_, mask->frame().origin.x, mask->frame().origin.y);
            addPath(cairo_, *mask->path);
            cairo_translate(cairo_, -mask->frame().origin.x, -mask->frame().origin.y);
            cairo_clip(cairo_);
        }
        drawLayer(view, bounds);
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
        drawShadowed(cairo_, layer.shadowColor()->withAlpha(layer.shadowColor()->alpha() * layer.shadowOpacity()),
                     layer.shadowRadius(), {layer.shadowOffset().width, layer.shadowOffset().height}, body);
    } else {
        body();
    }
    if (view.alpha() < 1) {
        cairo_pop_group_to_source(cairo_);
        cairo_paint_with_alpha(cairo_, view.alpha());
    }
    cairo_restore(cairo_);
}

void ViewPainter::drawReplacement(const ui::View& view, const ui::Image& image, ui::Rect bounds) {
    // The part no bar covers, filled across; the image keeps its proportions from the top and is cut below.
    const ui::Rect area = bounds.insetBy(coveredInsets(view));
    const ui::Size size = image.size();
    if (size.width <= 0 || area.size.width <= 0) {
        drawPlaceholder(cairo_, area, "a view's content");
        return;
    }
    cairo_save(cairo_);
    cairo_rectangle(cairo_, area.origin.x, area.origin.y, area.size.width, area.size.height);
    cairo_clip(cairo_);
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

void ViewPainter::drawSubviews(const ui::View& view, ui::Rect bounds) {
    if (const auto* hosting = dynamic_cast<const declarative::HostingView*>(&view)) {
        ElementPainter(cairo_, scale_).drawHost(hosting->host(), bounds, coveredInsets(view));
    }
    if (const auto* cell = dynamic_cast<const ui::TableViewCell*>(&view)) layOutCell(*cell);
    if (const auto* stack = dynamic_cast<const ui::StackView*>(&view)) layOutStack(*stack);
    cairo_save(cairo_);
    if (const auto* scroll = dynamic_cast<const ui::ScrollView*>(&view)) {
        cairo_rectangle(cairo_, 0, 0, bounds.size.width, bounds.size.height);
        cairo_clip(cairo_);
        const double shift = dynamic_cast<const ui::TableView*>(&view) ? coveredInsets(view).top : 0;
        cairo_translate(cairo_, -scroll->contentOffset().x, -scroll->contentOffset().y + shift);
        if (const auto* table = dynamic_cast<const ui::TableView*>(&view)) drawTableTitles(*table, bounds);
    }
    for (const auto& subview : view.subviews()) draw(*subview, frameOf(*subview));
    cairo_restore(cairo_);
}

ui::EdgeInsets ViewPainter::coveredInsets(const ui::View& view) const {
    if (!window_ || view.window().get() != window_) return {};
    const ui::Rect rect = windowRect(view);
    const ui::EdgeInsets safe = view.safeAreaInsets();
    double top = safe.top, bottom = safe.bottom;
    for (size_t index = 0; index < bars_.size(); ++index) {
        const ui::Rect bar = bars_[index];
        if (bar.maxX() <= rect.minX() || bar.minX() >= rect.maxX()) continue;
        if (barIsTop_[index]) top = std::max(top, bar.maxY() - rect.minY());
        else bottom = std::max(bottom, rect.maxY() - bar.minY());
    }
    return {std::clamp(top, 0.0, rect.size.height), 0, std::clamp(bottom, 0.0, rect.size.height), 0};
}

void ViewPainter::layOutCell(const ui::TableViewCell& cell) {
    const ui::Rect bounds = cell.bounds();
    double contentRight = bounds.size.width;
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
    if (isZero(content->frame())) laidOut_[content.get()] = {{}, {contentRight, bounds.size.height}};
    const ui::Rect inside = frameOf(*content);
    double x = kCellMargin;
    std::vector<const ui::View*> labels;
    for (const auto& part : content->subviews()) {
        if (!isZero(part->frame())) continue;
        if (dynamic_cast<const ui::Label*>(part.get())) {
            labels.push_back(part.get());
            continue;
        }
        const ui::Size size = naturalSize(*part);
        laidOut_[part.get()] = placed(size, {{x, 0}, {size.width, inside.size.height}}, 0, 0.5);
        x += size.width + kCellMargin;
    }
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

void ViewPainter::layOutStack(const ui::StackView& stack) {
    std::vector<const ui::View*> arranged;
    for (const auto& view : stack.arrangedSubviews()) {
        if (!view->isHidden()) arranged.push_back(view.get());
    }
    if (arranged.empty()) return;
    const bool vertical = stack.axis == ui::Axis::vertical;
    const ui::Size bounds = stack.bounds().size;
    const double length = vertical ? bounds.height : bounds.width, thickness = vertical ? bounds.width : bounds.height;
    std::vector<ui::Size> sizes;
    double used = stack.spacing * double(arranged.size() - 1);
    for (const ui::View* view : arranged) {
        const ui::Size natural = naturalSize(*view);
        sizes.push_back(isZero(natural) ? view->frame().size : natural);
        used += vertical ? sizes.back().height : sizes.back().width;
    }
    double position = 0;
    for (size_t index = 0; index < arranged.size(); ++index) {
        double along = vertical ? sizes[index].height : sizes[index].width;
        if (stack.distribution == ui::StackDistribution::fillEqually) {
            along = (length - stack.spacing * double(arranged.size() - 1)) / double(arranged.size());
        } else if (index + 1 == arranged.size() && stack.distribution == ui::StackDistribution::fill) {
            along = std::max(along + length - used, 0.0);
        }
        double cross = vertical ? sizes[index].width : sizes[index].height;
        const double unit = stack.alignment == ui::StackAlignment::center     ? 0.5
                            : stack.alignment == ui::StackAlignment::trailing ? 1
                                                                              : 0;
        if (stack.alignment == ui::StackAlignment::fill) cross = thickness;
        const double offset = (thickness - cross) * unit;
        laidOut_[arranged[index]] = vertical ? ui::Rect{{offset, position}, {cross, along}}
                                             : ui::Rect{{position, offset}, {along, cross}};
        position += along + stack.spacing;
    }
}

}  // namespace platform::render::internal
