// A view controller whose view shows a declarative tree (a HostingView). The tree appears and disappears
// with the controller: onAppear runs in viewWillAppear, onDisappear in viewDidDisappear; nothing appears
// before the controller does.
//
// The host is made with the controller and first rendered when the view loads, with the environment's
// viewport set to the view's size; viewWillAppear sets the viewport and safe-area insets again (the view
// is in its window then) and renders.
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
};

}  // namespace platform::declarative
