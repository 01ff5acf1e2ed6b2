/*
 * Maintains the view tree and the state of its views, and passes window and layout changes down
 * through it. Parents own their children through subviews_, while superview_ is a raw pointer
 * back, so attach and detach change the two together. A move compares the root window before and
 * after and, if it differs, windowChanged tells the subtree. Setters for frame, center, alpha,
 * background and transform take effect at once and then hand the old and new values to the
 * animation engine. Layout requests are merged into one pass on the main queue.
 */
#include "Platform/UI/View.h"

#include "Platform/UI/Internal/AnimationEngine.h"
#include "Platform/UI/Internal/Format.h"
#include "Platform/Dispatch/DispatchQueue.h"
#include "Platform/Dispatch/QueueAssertion.h"
#include "Platform/UI/GestureRecognizer.h"
#include "Platform/UI/Internal/ViewAccess.h"
#include "Platform/UI/LayoutConstraint.h"
#include "Platform/UI/ViewController.h"
#include "Platform/UI/Window.h"

#include <algorithm>
#include <iterator>
#include <stdexcept>
#include <utility>

namespace platform::ui {


View::View() : layer_(std::make_shared<Layer>()) {}

// Sets the layer directly: setFrame would note a change through weak_from_this(), which is still
// empty during construction.
View::View(Rect frame) : View() { layer_->setFrame(frame); }

View::~View() {
    // Children can outlive this view if someone else holds them; without this their raw superview_
    // would dangle.
    for (auto& subview : subviews_) subview->superview_ = nullptr;
}

void View::didInit() {}

void View::setFrame(Rect frame) {
    DISPATCH_ASSERT_MAIN_THREAD();
    const Rect old = layer_->frame();
    layer_->setFrame(frame);
    internal::AnimationEngine::noteChange(weak_from_this(), "frame", old, frame);
}

Point View::center() const { return {frame().midX(), frame().midY()}; }

void View::setCenter(Point center) {
    DISPATCH_ASSERT_MAIN_THREAD();
    const Point old = this->center();
    Rect moved = frame();
    // The size stays, so a 20 by 10 view centred on (50, 50) gets the origin (40, 45).
    moved.origin = {center.x - moved.size.width / 2, center.y - moved.size.height / 2};
    layer_->setFrame(moved);
    internal::AnimationEngine::noteChange(weak_from_this(), "center", old, center);
}

std::shared_ptr<View> View::superview() const { return superview_ ? superview_->weak_from_this().lock() : nullptr; }

void View::addSubview(std::shared_ptr<View> view) { insertSubview(std::move(view), subviews_.size()); }

void View::insertSubview(std::shared_ptr<View> view, size_t index) {
    DISPATCH_ASSERT_MAIN_THREAD();
    if (!view || view.get() == this) return;
    // Must be read before the move: the window hook runs when the root window differs afterwards,
    // not on reordering or a move within one window.
    Window* oldWindow = view->rootWindow();
    // Constraints survive reordering under the same parent. The drop has to come before detach, as
    // it climbs from superview_.
    if (view->superview_ && view->superview_ != this) view->dropConstraintsWithAncestors();
    if (view->superview_) view->superview_->detach(*view);
    // Clamped after the detach, which may have shortened the list: adding a again to [a, b, c]
    // asks for index 3, but two are left, so it goes in at 2, the end.
    attach(view, std::min(index, subviews_.size()));
    view->didMoveToSuperview();
    if (view->rootWindow() != oldWindow) view->windowChanged();
}

void View::removeFromSuperview() {
    DISPATCH_ASSERT_MAIN_THREAD();
    if (!superview_) return;
    Window* oldWindow = rootWindow();
    dropConstraintsWithAncestors();
    // Holds the view through the hooks below, since the parent may have been its last owner.
    auto self = superview_->detach(*this);
    didMoveToSuperview();
    if (oldWindow) windowChanged();
}

void View::bringSubviewToFront(const View& view) {
    DISPATCH_ASSERT_MAIN_THREAD();
    if (view.superview_ != this) return;
    auto detached = detach(view);  // before reading the count: the arguments' order is unspecified
    attach(std::move(detached), subviews_.size());
}

bool View::isDescendant(const View& of) const {
    // Starting at this makes a view its own descendant, which dropConstraintsWithAncestors needs
    // to catch constraints on the view itself.
    for (const View* view = this; view; view = view->superview_) {
        if (view == &of) return true;
    }
    return false;
}

std::shared_ptr<Window> View::window() const {
    Window* window = rootWindow();
    return window ? std::static_pointer_cast<Window>(window->weak_from_this().lock()) : nullptr;
}

void View::didMoveToSuperview() {}

void View::didMoveToWindow() {}

void View::awakeFromNib() {}

void View::layoutSubviews() {}

void View::setHidden(bool hidden) {
    DISPATCH_ASSERT_MAIN_THREAD();
    hidden_ = hidden;
}

void View::setAlpha(double alpha) {
    DISPATCH_ASSERT_MAIN_THREAD();
    const double old = layer_->opacity();
    layer_->setOpacity(alpha);
    internal::AnimationEngine::noteChange(weak_from_this(), "alpha", old, alpha);
}

void View::setBackgroundColor(std::optional<Color> color) {
    DISPATCH_ASSERT_MAIN_THREAD();
    const Color old = layer_->backgroundColor().value_or(Color::clear());
    layer_->setBackgroundColor(color);
    internal::AnimationEngine::noteChange(weak_from_this(), "backgroundColor", old, color.value_or(Color::clear()));
}

Color View::tintColor() const {
    if (tintColor_) return *tintColor_;
    return superview_ ? superview_->tintColor() : Color::system(SystemColor::blue);
}

void View::setTintColor(std::optional<Color> color) {
    DISPATCH_ASSERT_MAIN_THREAD();
    tintColor_ = color;
}

AccessibilityProperties& View::accessibility() {
    DISPATCH_ASSERT_MAIN_THREAD();
    return accessibility_;
}

TraitCollection View::traitCollection() const {
    Window* window = rootWindow();
    return window ? window->traits_ : TraitCollection{};
}

EdgeInsets View::safeAreaInsets() const {
    Window* window = rootWindow();
    if (!window) return {};
    const Rect inWindow = frameInWindow();
    const Rect windowBounds = window->bounds();
    const EdgeInsets& safe = window->safeArea_;
    // How far each window inset reaches into this view, from 0 to the view's own size. With
    // safe.top 47, a view starting at y 20 gets 27 and one at 60 gets 0; with a window ending at
    // 800 and safe.bottom 34, a view ending at 780 gets 780 - 766 = 14.
    return {std::clamp(safe.top - inWindow.minY(), 0.0, inWindow.size.height),
            std::clamp(safe.left - inWindow.minX(), 0.0, inWindow.size.width),
            std::clamp(inWindow.maxY() - (windowBounds.maxY() - safe.bottom), 0.0, inWindow.size.height),
            std::clamp(inWindow.maxX() - (windowBounds.maxX() - safe.right), 0.0, inWindow.size.width)};
}

LayoutXAnchor View::leadingAnchor() { return {weak_from_this(), LayoutAttribute::leading}; }
LayoutXAnchor View::trailingAnchor() { return {weak_from_this(), LayoutAttribute::trailing}; }
LayoutXAnchor View::leftAnchor() { return {weak_from_this(), LayoutAttribute::left}; }
LayoutXAnchor View::rightAnchor() { return {weak_from_this(), LayoutAttribute::right}; }
LayoutXAnchor View::centerXAnchor() { return {weak_from_this(), LayoutAttribute::centerX}; }
LayoutYAnchor View::topAnchor() { return {weak_from_this(), LayoutAttribute::top}; }
LayoutYAnchor View::bottomAnchor() { return {weak_from_this(), LayoutAttribute::bottom}; }
LayoutYAnchor View::centerYAnchor() { return {weak_from_this(), LayoutAttribute::centerY}; }
LayoutDimension View::widthAnchor() { return {weak_from_this(), LayoutAttribute::width}; }
LayoutDimension View::heightAnchor() { return {weak_from_this(), LayoutAttribute::height}; }

void View::setTranslatesAutoresizingMaskIntoConstraints(bool translates) {
    DISPATCH_ASSERT_MAIN_THREAD();
    translatesAutoresizingMask_ = translates;
}

void View::setAutoresizingMask(AutoresizingMask mask) {
    DISPATCH_ASSERT_MAIN_THREAD();
    autoresizingMask_ = mask;
}

void View::setContentMode(ContentMode mode) {
    DISPATCH_ASSERT_MAIN_THREAD();
    contentMode_ = mode;
}

namespace {

size_t axisIndex(Axis axis) {
    // The priority arrays are indexed 0 for horizontal and 1 for vertical; another Axis value has
    // no single slot, so it throws.
    if (axis != Axis::horizontal && axis != Axis::vertical) throw std::invalid_argument("one axis is required");
    return axis == Axis::horizontal ? 0 : 1;
}

}  // namespace

float View::contentHuggingPriority(Axis axis) const { return hugging_[axisIndex(axis)]; }

void View::setContentHuggingPriority(float priority, Axis axis) {
    DISPATCH_ASSERT_MAIN_THREAD();
    hugging_[axisIndex(axis)] = priority;
}

float View::compressionResistancePriority(Axis axis) const { return compressionResistance_[axisIndex(axis)]; }

void View::setCompressionResistancePriority(float priority, Axis axis) {
    DISPATCH_ASSERT_MAIN_THREAD();
    compressionResistance_[axisIndex(axis)] = priority;
}

void View::dropConstraintsWithAncestors() {
    auto involvesThis = [this](const std::shared_ptr<LayoutConstraint>& constraint) {
        auto first = constraint->firstItem();
        auto second = constraint->secondItem();
        return (first && first->isDescendant(*this)) || (second && second->isDescendant(*this));
    };
    for (View* ancestor = superview_; ancestor; ancestor = ancestor->superview_) {
        // Copied out first, so constraints_ is not being iterated while deactivate works.
        std::vector<std::shared_ptr<LayoutConstraint>> leaving;
        std::copy_if(ancestor->constraints_.begin(), ancestor->constraints_.end(), std::back_inserter(leaving),
                     involvesThis);
        LayoutConstraint::deactivate(leaving);
    }
}

std::string View::debugName() const { return internal::unqualifiedTypeName(typeid(*this)); }

Window* View::rootWindow() const {
    const View* root = this;
    while (root->superview_) root = root->superview_;
    // Null when the topmost view is not a window; a root window counts as its own.
    return dynamic_cast<Window*>(const_cast<View*>(root));
}

Rect View::frameInWindow() const {
    Rect rect = frame();
    // Stops short of the root, so the window's own origin is left out: (5, 5) inside a child at
    // (10, 20) gives (15, 25). transform_ is not counted.
    for (const View* view = superview_; view && view->superview_; view = view->superview_) {
        rect.origin.x += view->frame().origin.x;
        rect.origin.y += view->frame().origin.y;
    }
    return superview_ ? rect : bounds();
}

void View::attach(std::shared_ptr<View> view, size_t index) {
    view->superview_ = this;
    subviews_.insert(subviews_.begin() + static_cast<std::ptrdiff_t>(index), std::move(view));
}

std::shared_ptr<View> View::detach(const View& view) {
    // The view must be a child of this one, as the callers here make sure through superview_.
    // Returning the pointer keeps it alive after the erase.
    auto found =
        std::find_if(subviews_.begin(), subviews_.end(), [&](const auto& each) { return each.get() == &view; });
    auto detached = std::move(*found);
    subviews_.erase(found);
    detached->superview_ = nullptr;
    return detached;
}

void View::windowChanged() {
    // Overrides and the controller may change the tree, so this view is kept alive and a copy of
    // the subviews is walked. The view must be owned by a shared_ptr, or shared_from_this throws.
    auto self = shared_from_this();
    didMoveToWindow();
    if (controller_) controller_->viewDidMoveToWindow(rootWindow() != nullptr);
    const auto subviews = subviews_;
    for (const auto& subview : subviews) subview->windowChanged();
}

namespace internal {

ViewController* controllerOf(const View& view) { return view.controller_; }

}  // namespace internal
// Gestures and assistive actions.

void View::addGestureRecognizer(std::shared_ptr<GestureRecognizer> recognizer) {
    DISPATCH_ASSERT_MAIN_THREAD();
    // A recognizer belongs to one view at a time; adding it again to the same view moves it to the
    // end instead of listing it twice.
    if (auto previous = recognizer->view()) previous->removeGestureRecognizer(*recognizer);
    recognizer->view_ = weak_from_this();
    gestureRecognizers_.push_back(std::move(recognizer));
}

void View::removeGestureRecognizer(const GestureRecognizer& recognizer) {
    DISPATCH_ASSERT_MAIN_THREAD();
    auto found = std::find_if(gestureRecognizers_.begin(), gestureRecognizers_.end(),
                              [&](const auto& each) { return each.get() == &recognizer; });
    if (found == gestureRecognizers_.end()) return;
    (*found)->view_.reset();
    gestureRecognizers_.erase(found);
}

Point View::convert(Point point, const View* to) const {
    // Goes through window coordinates: (1, 2) in a view at (15, 25) is (6, 7) for one at (10, 20).
    // A null `to` leaves the result in window coordinates.
    const Point from = frameInWindow().origin;
    const Point origin = to ? to->frameInWindow().origin : Point{};
    return {point.x + from.x - origin.x, point.y + from.y - origin.y};
}

bool View::accessibilityActivate() { return false; }

bool View::accessibilityPerformEscape() { return false; }

// Layout passes.

Size View::intrinsicContentSize() const { return {noIntrinsicMetric, noIntrinsicMetric}; }

void View::setNeedsLayout() {
    DISPATCH_ASSERT_MAIN_THREAD();
    // Further calls before the pass join the one already posted. The block holds the view weakly
    // and skips it if layoutIfNeeded has cleared the flag meanwhile.
    if (std::exchange(layoutPassPosted_, true)) return;
    dispatch::DispatchQueue::main()->async([weak = weak_from_this()] {
        if (auto view = weak.lock(); view && view->layoutPassPosted_) view->layoutIfNeeded();
    });
}

void View::layoutIfNeeded() {
    DISPATCH_ASSERT_MAIN_THREAD();
    // Cleared before layoutSubviews, so a setNeedsLayout made in there posts a fresh pass. The
    // layout below runs whether or not one was pending.
    layoutPassPosted_ = false;
    layoutSubviews();
    const auto subviews = subviews_;
    for (const auto& subview : subviews) subview->layoutIfNeeded();
}

void View::setTransform(AffineTransform transform) {
    DISPATCH_ASSERT_MAIN_THREAD();
    const AffineTransform old = std::exchange(transform_, transform);
    internal::AnimationEngine::noteChange(weak_from_this(), "transform", old, transform);
}

}  // namespace platform::ui
