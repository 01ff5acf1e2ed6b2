// Shows a caller's view (the item view) in the bottom trailing corner of a controller's navigation bar, as
// a subview of the bar held by two constraints (trailing edge 20 points inside the bar's, bottom edge 6
// points above the bar's), and fades it with the controller's transitions. The controller forwards its
// will-layout-subviews, will-appear and will-disappear events.
//
// The item view starts invisible (alpha 0) and is attached on the first layout pass that reaches the bar
// (again, with new constraints, if something removed it); appearing fades it in, disappearing fades it out
// unless the controller presents another one; a disappearance that is cancelled (an interactive pop let
// go) while the controller is the transition's "from" side fades it back in. Releasing the item removes
// the item view from its superview.
//
// Ownership: the controller is held weakly; work handed to a transition coordinator holds the item weakly
// (and does nothing once it is gone), a completion holds the controller until it runs.
//
// Thread safety: main thread only.
#pragma once

#include "Jorvale/Export.h"
#include "Platform/UI/LayoutConstraint.h"
#include "Platform/UI/View.h"
#include "Platform/UI/ViewController.h"

#include <memory>

namespace jorvale {

class JORVALE_EXPORT TopRightBarButtonItem : public std::enable_shared_from_this<TopRightBarButtonItem> {
public:
    static constexpr double sidePadding = -20.0;
    static constexpr double bottomPadding = -6.0;

    // Sets the item view's alpha to 0; attaches nothing yet.
    static std::shared_ptr<TopRightBarButtonItem> make(std::shared_ptr<platform::ui::View> itemView,
                                                       std::weak_ptr<platform::ui::ViewController> viewController);
    ~TopRightBarButtonItem();
    TopRightBarButtonItem(const TopRightBarButtonItem&) = delete;
    TopRightBarButtonItem& operator=(const TopRightBarButtonItem&) = delete;

    // Attaches the item view to the controller's navigation bar unless the controller is gone, is in no
    // navigation controller or the item view has a superview already.
    void onViewWillLayoutSubviews();
    // Alpha 1: alongside the transition when animated with a coordinator, else at once (also when the
    // controller is gone).
    void onViewWillAppear(bool animated);
    // Nothing when the controller is gone or presents another controller. Else alpha 0: alongside the
    // transition when animated with a coordinator (back to 1 when it ends cancelled with this controller
    // as its "from" side), else at once.
    void onViewWillDisappear(bool animated);

    const std::shared_ptr<platform::ui::View>& itemView() const { return itemView_; }
    // The trailing constraint of the latest attachment; none before the first.
    const std::shared_ptr<platform::ui::LayoutConstraint>& inPlaceConstraint() const { return inPlaceConstraint_; }

private:
    TopRightBarButtonItem(std::shared_ptr<platform::ui::View> itemView,
                          std::weak_ptr<platform::ui::ViewController> viewController);
    // Work that sets the item view's alpha while the item lives.
    std::function<void()> fadeTo(double alpha) const;

    std::shared_ptr<platform::ui::LayoutConstraint> inPlaceConstraint_;
    std::shared_ptr<platform::ui::View> itemView_;
    std::weak_ptr<platform::ui::ViewController> viewController_;
};

}  // namespace jorvale
