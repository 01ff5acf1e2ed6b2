// The thin loading bar: 3 points high along the bottom edge of a container that its delegate names, with
// a sweeping beam (QVOBlueLaser). Callers ask it to show or hide any number of times; it counts the
// requests (shows minus hides, never clamped) and is attached while more shows than hides are
// outstanding.
//
// Each request is one count-and-act step queued on the main queue, applied in queue order:
// - show: count + 1; when the count is above 0, attach (ask the delegate for the container, ask each
//   loading bar already there to hide once, add the bar pinned to the container's leading, trailing and
//   bottom edges with its height), then reveal (start the sweep once, fade in over 0.02 s): at once, or
//   0.3 s later for a delayed show, whatever happened meanwhile.
// - hide: count - 1; when the count is 0 or below, fade out over 0.02 s, then stop the sweep and detach.
// Without a delegate or a container the count stands but the bar stays detached.
//
// Ownership: queued steps keep the bar alive until they run; the delegate is held weakly.
//
// Thread safety: show may be called from any thread; everything else is main thread only.
#pragma once

#include "Jorvale/Export.h"
#include "Jorvale/Loading/QVOBlueLaser.h"
#include "Platform/UI/LayoutConstraint.h"
#include "Platform/UI/View.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace jorvale {

class QVOLoadingView;

class JORVALE_EXPORT QVOLoadingViewDelegate {
public:
    virtual ~QVOLoadingViewDelegate() = default;
    // The view that is to hold the bar, or none.
    virtual std::shared_ptr<platform::ui::View> containerViewFor(QVOLoadingView& loadingView) = 0;
};

class JORVALE_EXPORT QVOLoadingView : public platform::ui::View {
public:
    static constexpr double barHeight = 3;

    // `frame` is ignored: the bar starts at (0, 0), as wide as the main screen and 3 high, transparent,
    // not touchable, clipped, with flexible width and bottom margin.
    explicit QVOLoadingView(platform::ui::Rect frame = {});
    // Adds the laser, as large as the bar.
    void didInit() override;

    // Queues one count-and-act step on the main queue and returns; any thread.
    virtual void show(bool shouldShow, bool shouldDelay = false);

    // The beam colour (clear until set); each write is passed to the laser's applyColor.
    const platform::ui::Color& primaryLoadingColor() const { return primaryLoadingColor_; }
    virtual void setPrimaryLoadingColor(const platform::ui::Color& color);

    std::weak_ptr<QVOLoadingViewDelegate> delegate;

    int64_t queueCount() const { return queueCount_; }
    const std::shared_ptr<QVOBlueLaser>& laserView() const { return laserView_; }
    // The four constraints that hold the bar in its container while it is attached.
    const std::optional<std::vector<std::shared_ptr<platform::ui::LayoutConstraint>>>& constraintArray() const {
        return constraintArray_;
    }

private:
    std::shared_ptr<QVOLoadingView> self();
    void countAndAct(bool shouldShow, bool shouldDelay);
    void attach();
    void reveal();
    void hide();

    std::shared_ptr<QVOBlueLaser> laserView_;
    int64_t queueCount_ = 0;
    std::optional<std::vector<std::shared_ptr<platform::ui::LayoutConstraint>>> constraintArray_;
    platform::ui::Color primaryLoadingColor_ = platform::ui::Color::clear();
};

}  // namespace jorvale
