// One screen: a controller that owns a root view, loaded lazily; receives appearance callbacks; contains
// child controllers; presents and dismisses other controllers.
//
// Timing (what happens now, after a drain, after the clock): presenting and dismissing change the links
// and call the will-callbacks at the call; an unanimated transition ends on the next main-queue turn, an
// animated one when the dispatch clock passes 0.35 s (recorded in Application::animations()) or, with a
// transitioning delegate's animator, when that completes the transition. The end runs the did-callbacks,
// then posts the completion.
//
// A controller appears when its view enters a window and disappears when it leaves one; the transitions
// above and in NavigationController and Window drive the controllers they move instead. Appearance is
// forwarded to child controllers whose views lie inside this controller's view.
//
// Ownership: a controller owns its view, its children and what it presents; a child refers to its parent
// weakly (the parent clears the link when it goes). Made with ui::make<T>() or std::make_shared.
//
// Thread safety: main thread only; every mutating member asserts it in builds without NDEBUG.
#pragma once

#include "Platform/UI/Accessibility.h"
#include "Platform/UI/Export.h"
#include "Platform/UI/Geometry.h"
#include "Platform/UI/InterfaceOrientation.h"
#include "Platform/UI/Make.h"
#include "Platform/UI/ModalPresentationStyle.h"
#include "Platform/UI/NavigationItem.h"
#include "Platform/UI/TabBarItem.h"
#include "Platform/UI/TraitCollection.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace platform::ui {

class NavigationController;
class PresentationController;
class TabBarController;
class TransitionCoordinator;
class TransitioningDelegate;
class View;

namespace internal {
class ModalTransition;
}

class PLATFORM_UI_EXPORT ViewController : public std::enable_shared_from_this<ViewController> {
public:
    ViewController();
    virtual ~ViewController();
    ViewController(const ViewController&) = delete;
    ViewController& operator=(const ViewController&) = delete;

    // Called by ui::make after construction; weak_from_this() works here.
    virtual void didInit();

    // The root view. The first call loads it, once: loadView(), then viewDidLoad().
    std::shared_ptr<View> view();
    bool isViewLoaded() const { return view_ != nullptr; }
    // Makes the root view; the default is a plain view the size of the main screen. An override calls
    // setView().
    virtual void loadView();
    virtual void viewDidLoad();
    virtual void viewWillAppear(bool animated);
    virtual void viewDidAppear(bool animated);
    virtual void viewWillDisappear(bool animated);
    virtual void viewDidDisappear(bool animated);

    // The traits of the window the view is in; the default traits outside a window.
    TraitCollection traitCollection() const;

    // The size this controller asks its container for (zero until set).
    Size preferredContentSize() const { return preferredContentSize_; }
    void setPreferredContentSize(Size size);

    std::optional<std::string> title() const { return title_; }
    void setTitle(std::optional<std::string> title);
    NavigationItem& navigationItem();
    // The navigation item's title, else the controller's title.
    std::optional<std::string> displayedTitle() const;

    // Containment, in the platform's order: the caller does addChild (which calls child->willMove(this)),
    // adds the child's view, then calls child->didMove(this); to remove, child->willMove(nullptr), then
    // child->removeFromParent() (which calls didMove(nullptr)) and removes the view.
    void addChild(std::shared_ptr<ViewController> child);
    void removeFromParent();
    virtual void willMove(ViewController* toParent);
    virtual void didMove(ViewController* toParent);
    std::shared_ptr<ViewController> parent() const;
    const std::vector<std::shared_ptr<ViewController>>& children() const { return children_; }
    // The closest ancestor that is a navigation controller; none outside one.
    std::shared_ptr<NavigationController> navigationController() const;

    // Presentations belong to the outermost ancestor (the parent chain's end): a child presents for it and
    // reads its links.
    std::shared_ptr<ViewController> presentingViewController() const;
    std::shared_ptr<ViewController> presentedViewController() const;
    // Shows `controller` over the window, in a container view its presentation controller manages (see
    // PresentationController.h for the hooks, Transitioning.h for custom presentations). Refused, recorded
    // in Application::refusedPresentations() with nothing presented, when this controller's view is not in
    // a window or it already presents (also while that dismisses).
    // The completion is posted to the main queue exactly once: when the presentation ends, completed or
    // undone by its animator, or at once when refused.
    void present(std::shared_ptr<ViewController> controller, bool animated, std::function<void()> completion = {});
    // Dismisses what this controller presents, else this controller when it is presented (with whatever it
    // presents in turn). The completion is posted to the main queue exactly once: when the dismissal ends,
    // completed or undone, or at once when there is nothing to dismiss. Asked while that controller is
    // still being presented, the dismissal follows once the presentation has ended (nothing when it was
    // undone); asked while it is being dismissed, the completion waits for that dismissal's end.
    void dismiss(bool animated, std::function<void()> completion = {});
    bool isBeingPresented() const { return beingPresented_; }
    bool isBeingDismissed() const { return beingDismissed_; }

    // The coordinator of the transition that moves this controller or its closest ancestor that moves
    // (a navigation push or pop), while it runs; none otherwise.
    std::shared_ptr<TransitionCoordinator> transitionCoordinator() const;

    // The class name, for the dump and refusal records.
    virtual std::string debugName() const;

    // How this controller is shown when presented (PresentationController.h, Transitioning.h).
    ModalPresentationStyle modalPresentationStyle() const { return modalPresentationStyle_; }
    void setModalPresentationStyle(ModalPresentationStyle style);
    ModalTransitionStyle modalTransitionStyle() const { return modalTransitionStyle_; }
    void setModalTransitionStyle(ModalTransitionStyle style);
    // True keeps a sheet from being swiped away by the user.
    bool isModalInPresentation = false;
    // Held weakly: whoever sets the delegate keeps it alive; a delegate that is gone is skipped.
    std::shared_ptr<TransitioningDelegate> transitioningDelegate() const { return transitioningDelegate_.lock(); }
    void setTransitioningDelegate(std::weak_ptr<TransitioningDelegate> delegate);
    // The presentation controller of this controller's presentation, from the present call to the end of
    // its dismissal; none otherwise.
    std::shared_ptr<PresentationController> presentationController() const { return presentationController_; }

    // What a tab bar shows for this controller.
    TabBarItem& tabBarItem();
    const TabBarItem& tabBarItem() const { return tabBarItem_; }
    // The closest ancestor that is a tab bar controller; none outside one.
    std::shared_ptr<TabBarController> tabBarController() const;

    // The orientations the controller supports (all but upside down by default) and whether it rotates
    // (true by default).
    virtual InterfaceOrientationMask supportedInterfaceOrientations() const;
    virtual bool shouldAutorotate() const;
    // Assistive technology's three-finger scroll, passed up from the focused element's container until a
    // controller answers true; false (not handled) unless overridden.
    virtual bool accessibilityScroll(AccessibilityScrollDirection direction);

protected:
    // Installs the root view (from loadView).
    void setView(std::shared_ptr<View> view);

private:
    friend class NavigationController;
    friend class TabBarController;
    friend class View;
    friend class Window;
    friend class internal::ModalTransition;

    enum class Appearance : uint8_t { disappeared, appearing, appeared, disappearing };
    // Starts an appearance transition: viewWillAppear or viewWillDisappear, forwarded to the children
    // inside the view. Nothing when the controller already is (or is becoming) what is asked.
    void beginAppearance(bool appearing, bool animated);
    // Ends the transition begun last: viewDidAppear or viewDidDisappear, forwarded likewise.
    void endAppearance();

    // Hooks for subclasses of the toolkit, around forwarding to the children.
    virtual void appearanceWillForward(bool appearing, bool animated);
    virtual void appearanceDidEnd(bool appeared, bool animated);

    ViewController* presentationRoot();
    const ViewController* presentationRoot() const;
    // dismiss() asked while `target`'s presentation or dismissal runs: waits for that transition's end.
    void deferDismissal(ViewController& target, bool animated, std::function<void()> completion);
    std::vector<std::shared_ptr<ViewController>> childrenInView() const;
    void viewDidMoveToWindow(bool inWindow);

    std::shared_ptr<View> view_;
    std::optional<std::string> title_;
    Size preferredContentSize_;
    NavigationItem navigationItem_;
    ViewController* parent_ = nullptr;
    std::vector<std::shared_ptr<ViewController>> children_;
    std::weak_ptr<ViewController> presenting_;
    std::shared_ptr<ViewController> presented_;
    std::shared_ptr<TransitionCoordinator> transitionCoordinator_;  // of the transition this controller runs
    bool beingPresented_ = false, beingDismissed_ = false, appearanceAnimated_ = false;
    Appearance appearance_ = Appearance::disappeared;

    ModalPresentationStyle modalPresentationStyle_ = ModalPresentationStyle::automatic;
    ModalTransitionStyle modalTransitionStyle_ = ModalTransitionStyle::coverVertical;
    std::weak_ptr<TransitioningDelegate> transitioningDelegate_;
    std::shared_ptr<PresentationController> presentationController_;
    TabBarItem tabBarItem_;
};

}  // namespace platform::ui
