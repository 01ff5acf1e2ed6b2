// A view controller whose view shows a declarative tree (a HostingView). The tree appears and disappears
// with the controller: onAppear runs in viewWillAppear, onDisappear in viewDidDisappear; nothing appears
// before the controller does.
//
// The host is made with the controller and first rendered when the view loads, with the environment's
// viewport set to the view's size; viewWillAppear sets the viewport and safe-area insets again (the view
// is in its window then) and renders.
//
// The title and toolbar that the tree declares outside any navigation stack of its own are mirrored into
// navigationItem() after each render: toolbar items become bar button items (leading placements on the
// left, the others on the right) whose trigger() runs the item's button and renders. Bar button items
// that others put into navigationItem() (a navigation controller's menu button) stay where they are.
//
// Thread safety: main thread only.
#pragma once

#include "Platform/Declarative/Element.h"
#include "Platform/Declarative/Environment.h"
#include "Platform/Declarative/Export.h"
#include "Platform/Declarative/Host.h"
#include "Platform/UI/ViewController.h"

#include <memory>

namespace platform::declarative {

class PLATFORM_DECLARATIVE_EXPORT HostingController : public ui::ViewController {
public:
    explicit HostingController(Element rootView, Environment environment = {});

    // A new tree; state of identities that persist is kept. Renders at once when the view is loaded.
    void setRootView(Element rootView);
    Host& host() { return *host_; }
    // Mirrors the tree's title and toolbar into navigationItem(); the hosting view calls it after each
    // render. A title or toolbar the tree stops declaring is taken away again.
    void updateNavigationItem();

protected:
    // The HostingView, the size of the main screen; renders once.
    void loadView() override;
    // Subclasses that override these call the base: they drive the tree's appearance.
    void viewWillAppear(bool animated) override;
    void viewDidDisappear(bool animated) override;

private:
    // Copies the view's size and safe area into the environment; rebuilds when they changed.
    void updateEnvironment();

    std::shared_ptr<Host> host_;
    bool mirrorsTitle_ = false, mirrorsToolbar_ = false;
    // The bar button items the last mirroring put into navigationItem(); the next one replaces only these.
    std::vector<std::shared_ptr<ui::BarButtonItem>> mirroredItems_;
};

}  // namespace platform::declarative
