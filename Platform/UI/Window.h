// The root of a view tree: one screen's worth of views, its root view controller, the traits and
// safe-area insets its views read. Presented controllers' views are added on top of its other subviews.
//
// Thread safety: main thread only.
#pragma once

#include "Platform/UI/Export.h"
#include "Platform/UI/View.h"

#include <memory>

namespace platform::ui {

class PLATFORM_UI_EXPORT Window : public View {
public:
    explicit Window(Rect frame);
    ~Window() override;

    // Installs the controller's view full-size in place of the old root's. The new root's viewWillAppear
    // runs at the call and viewDidAppear on the next main-queue turn (the old root's disappearance likewise).
    void setRootViewController(std::shared_ptr<ViewController> controller);
    std::shared_ptr<ViewController> rootViewController() const { return root_; }
    // Makes this the application's key window.
    void makeKeyAndVisible();
    bool isKeyWindow() const;

    // Test and host settings; views read them through traitCollection() and safeAreaInsets().
    void setTraitCollection(TraitCollection traits);
    void setSafeAreaInsets(EdgeInsets insets);

    // The end of the presentation chain that starts at the root controller; the root when it presents
    // nothing; none without a root.
    std::shared_ptr<ViewController> topPresentedController() const;

    // The device turns: the main screen, this window and the presentations' containers take `size`, then
    // every presentation on the chain from the root (outermost first) gets viewWillTransition with one
    // coordinator, whose alongside blocks so see the new bounds. The change is unanimated: the
    // coordinator's completions run before this returns.
    void transitionToSize(Size size);

private:
    friend class View;

    std::shared_ptr<ViewController> root_;
    TraitCollection traits_;
    EdgeInsets safeArea_;
};

}  // namespace platform::ui
