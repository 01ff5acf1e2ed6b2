// One screen: a controller that owns a root view, loaded lazily; receives appearance callbacks; contains
// child controllers; presents and dismisses other controllers.
//
// Timing (what happens now, after a drain, after the clock): presenting and dismissing change the links
// and call the will-callbacks at the call; an unanimated transition ends on the next main-queue turn, an
// animated one when the dispatch clock passes 0.35 s (recorded in Application::animations()). The end
// runs the did-callbacks, then the completion.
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
#include "Platform/UI/Make.h"
#include "Platform/UI/NavigationItem.h"
#include "Platform/UI/TraitCollection.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace platform::ui {

class NavigationController;
class TransitionCoordinator;
class View;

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
    // Shows `controller` over the window. Refused, recorded in Application::refusedPresentations() with
    // nothing presented and the completion never called, when this controller's view is not in a window or
    // it already presents (also while that dismisses).
    void present(std::shared_ptr<ViewController> controller, bool animated, std::function<void()> completion = {});
    // Dismisses what this controller presents, else this controller when it is presented (with whatever it
    // presents in turn); the completion runs when the dismissal has ended. Nothing happens, the completion
    // included, when neither applies or the dismissal already runs.
    void dismiss(bool animated, std::function<void()> completion = {});
    bool isBeingPresented() const { return beingPresented_; }
    bool isBeingDismissed() const { return beingDismissed_; }

    // The coordinator of the transition that moves this controller or its closest ancestor that moves
    // (a navigation push or pop), while it runs; none otherwise.
    std::shared_ptr<TransitionCoordinator> transitionCoordinator() const;

    // The class name, for the dump and refusal records.
    virtual std::string debugName() const;

    // Assistive technology's three-finger scroll, passed up from the focused element's container until a
    // controller answers true; false (not handled) unless overridden.
    virtual bool accessibilityScroll(AccessibilityScrollDirection direction);

protected:
    // Installs the root view (from loadView).
    void setView(std::shared_ptr<View> view);

private:
    friend class NavigationController;
    friend class View;
    friend class Window;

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
};

}  // namespace platform::ui
