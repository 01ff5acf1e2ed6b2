// A rectangular node of a window's tree. Nothing is drawn: frames, colours and texts are data that tests
// and the screen dump read. Frames are set by code or tests, never solved from constraints; the frame is
// the backing layer's frame (one storage, as on the platform).
//
// Ownership: a view owns its subviews; a subview refers to its superview weakly (the superview clears the
// link when it goes). Views are made with ui::make<T>(), which calls didInit() after construction.
// Changes of alpha, frame, center and background inside an animation block are recorded (Animation.h).
//
// Thread safety: main thread only; every mutating member asserts it in builds without NDEBUG.
#pragma once

#include "Platform/UI/Accessibility.h"
#include "Platform/UI/Color.h"
#include "Platform/UI/Export.h"
#include "Platform/UI/Geometry.h"
#include "Platform/UI/LayoutAnchor.h"
#include "Platform/UI/Layer.h"
#include "Platform/UI/Make.h"
#include "Platform/UI/TraitCollection.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace platform::ui {

class GestureRecognizer;
class LayoutConstraint;
class View;
class ViewController;
class Window;

namespace internal {
ViewController* controllerOf(const View& view);
}

// How a view that translates its autoresizing mask follows its superview's size (bit values as on the
// platform: flexible width and height together are 18).
enum class AutoresizingMask : uint8_t {
    none = 0,
    flexibleLeftMargin = 1,
    flexibleWidth = 2,
    flexibleRightMargin = 4,
    flexibleTopMargin = 8,
    flexibleHeight = 16,
    flexibleBottomMargin = 32
};
constexpr AutoresizingMask operator|(AutoresizingMask a, AutoresizingMask b) {
    return AutoresizingMask(uint8_t(a) | uint8_t(b));
}

// How a view's content (an image) fills its bounds.
enum class ContentMode : uint8_t { scaleToFill, scaleAspectFit, scaleAspectFill, center, top, bottom, left, right };

class PLATFORM_UI_EXPORT View : public std::enable_shared_from_this<View> {
public:
    View();
    explicit View(Rect frame);
    virtual ~View();
    View(const View&) = delete;
    View& operator=(const View&) = delete;

    // Called by ui::make after construction; weak_from_this() works here.
    virtual void didInit();

    Rect frame() const { return layer_->frame(); }
    void setFrame(Rect frame);
    // The frame's size at the origin.
    Rect bounds() const { return layer_->bounds(); }
    // The frame's middle, in the superview's coordinates.
    Point center() const;
    void setCenter(Point center);

    std::shared_ptr<View> superview() const;
    const std::vector<std::shared_ptr<View>>& subviews() const { return subviews_; }
    // Adds `view` on top of the others (moving it from its old superview, or to the top of this one).
    void addSubview(std::shared_ptr<View> view);
    // Adds `view` at `index` of the subviews (clamped to their count).
    void insertSubview(std::shared_ptr<View> view, size_t index);
    void removeFromSuperview();
    void bringSubviewToFront(const View& view);
    // Whether this view is `of` or lies inside it.
    bool isDescendant(const View& of) const;
    // The window at the root of this view's tree; none when the root is no window.
    std::shared_ptr<Window> window() const;
    virtual void didMoveToSuperview();
    virtual void didMoveToWindow();
    // Called by Nib::instantiate on each view a layout built, after the owner's outlets are connected.
    virtual void awakeFromNib();

    bool isHidden() const { return hidden_; }
    void setHidden(bool hidden);
    double alpha() const { return layer_->opacity(); }
    void setAlpha(double alpha);
    std::optional<Color> backgroundColor() const { return layer_->backgroundColor(); }
    void setBackgroundColor(std::optional<Color> color);
    // The colour set here, else the superview's, else the system blue.
    Color tintColor() const;
    void setTintColor(std::optional<Color> color);
    Layer& layer() const { return *layer_; }
    // Recorded: whether touches reach the view. Nothing reads it but tests and the layers' drivers.
    bool userInteractionEnabled = true;
    // Lays out the subviews; nothing by default (frames are set, never solved). Overrides call the base.
    virtual void layoutSubviews();

    AccessibilityProperties& accessibility();
    const AccessibilityProperties& accessibility() const { return accessibility_; }

    // The window's traits; the default traits outside a window.
    TraitCollection traitCollection() const;
    // The part of the window's safe-area insets that this view's frame overlaps; zero outside a window.
    EdgeInsets safeAreaInsets() const;

    LayoutXAnchor leadingAnchor();
    LayoutXAnchor trailingAnchor();
    // The physical edges, the same in right-to-left layouts.
    LayoutXAnchor leftAnchor();
    LayoutXAnchor rightAnchor();
    LayoutXAnchor centerXAnchor();
    LayoutYAnchor topAnchor();
    LayoutYAnchor bottomAnchor();
    LayoutYAnchor centerYAnchor();
    LayoutDimension widthAnchor();
    LayoutDimension heightAnchor();
    // The active constraints installed on this view (it is their views' closest common ancestor).
    const std::vector<std::shared_ptr<LayoutConstraint>>& constraints() const { return constraints_; }

    // Whether the autoresizing mask becomes constraints (true until code turns it off, as for views made
    // in code).
    bool translatesAutoresizingMaskIntoConstraints() const { return translatesAutoresizingMask_; }
    void setTranslatesAutoresizingMaskIntoConstraints(bool translates);
    AutoresizingMask autoresizingMask() const { return autoresizingMask_; }
    void setAutoresizingMask(AutoresizingMask mask);
    ContentMode contentMode() const { return contentMode_; }
    void setContentMode(ContentMode mode);
    // How strongly the view keeps to its natural size along an axis: hugging resists growing (250 by
    // default), compression resistance resists shrinking (750 by default); 1000 is required.
    // REQUIRES: axis is horizontal or vertical.
    float contentHuggingPriority(Axis axis) const;
    void setContentHuggingPriority(float priority, Axis axis);
    float compressionResistancePriority(Axis axis) const;
    void setCompressionResistancePriority(float priority, Axis axis);

    // The class name, for the dump.
    virtual std::string debugName() const;

    // Gestures and assistive actions.
    // Attaches `recognizer` (moving it from the view it was on); the view owns it.
    void addGestureRecognizer(std::shared_ptr<GestureRecognizer> recognizer);
    void removeGestureRecognizer(const GestureRecognizer& recognizer);
    const std::vector<std::shared_ptr<GestureRecognizer>>& gestureRecognizers() const { return gestureRecognizers_; }
    // `point`, given in this view's coordinates, in those of `to` (null = the window).
    // REQUIRES: `to` is in this view's tree.
    Point convert(Point point, const View* to) const;
    // What assistive technology's activate and escape gestures do; false (nothing done) unless overridden.
    virtual bool accessibilityActivate();
    virtual bool accessibilityPerformEscape();

    // Layout passes and the values they read.
    // The value intrinsicContentSize() answers along an axis that has no natural length.
    static constexpr double noIntrinsicMetric = -1;
    // The view's natural size; noIntrinsicMetric on both axes unless overridden.
    virtual Size intrinsicContentSize() const;
    // Tells the layout that intrinsicContentSize() may have changed (recorded as a count; nothing is solved).
    void invalidateIntrinsicContentSize() { ++intrinsicContentSizeInvalidations_; }
    int intrinsicContentSizeInvalidations() const { return intrinsicContentSizeInvalidations_; }
    // Asks for a layout pass: one is posted to the main queue (several requests before it runs share it).
    void setNeedsLayout();
    // Runs a layout pass now: layoutSubviews() of this view, then of its subviews, depth first.
    void layoutIfNeeded();
    // A number code may use to tell views apart (0 by default).
    int tag = 0;
    // The space the view keeps inside its edges for its content (recorded; 8 on every side by default).
    EdgeInsets layoutMargins{8, 8, 8, 8};
    // The scale applied around the centre (recorded; changes inside an animation block are recorded as
    // "transform").
    AffineTransform transform() const { return transform_; }
    void setTransform(AffineTransform transform);

private:
    friend class LayoutConstraint;
    friend class ViewController;
    friend ViewController* internal::controllerOf(const View& view);

    Window* rootWindow() const;
    Rect frameInWindow() const;
    void attach(std::shared_ptr<View> view, size_t index);
    std::shared_ptr<View> detach(const View& view);
    void windowChanged();
    // Deactivates the constraints installed above this view that involve it or a view inside it (leaving
    // its superview drops them, as on the platform).
    void dropConstraintsWithAncestors();

    std::shared_ptr<Layer> layer_;
    View* superview_ = nullptr;
    std::vector<std::shared_ptr<View>> subviews_;
    bool hidden_ = false;
    std::optional<Color> tintColor_;
    AccessibilityProperties accessibility_;
    std::vector<std::shared_ptr<LayoutConstraint>> constraints_;
    ViewController* controller_ = nullptr;  // the controller whose root view this is; it clears the link
    bool translatesAutoresizingMask_ = true;
    AutoresizingMask autoresizingMask_ = AutoresizingMask::none;
    ContentMode contentMode_ = ContentMode::scaleToFill;
    float hugging_[2] = {250, 250}, compressionResistance_[2] = {750, 750};  // horizontal, vertical
    std::vector<std::shared_ptr<GestureRecognizer>> gestureRecognizers_;
    int intrinsicContentSizeInvalidations_ = 0;
    bool layoutPassPosted_ = false;
    AffineTransform transform_;
};

}  // namespace platform::ui
