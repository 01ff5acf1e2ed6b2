/*
 * Embeds a hosting controller's view in a view controller and takes it out again in the order that
 * controller containment expects: the parent link and the view first and didMove last on the way
 * in, willMove(nullptr) first and the parent link last on the way out. Going in needs the receiver
 * as a view controller; going out works through the child alone.
 */
#include "Jorvale/HomeCard/UIHostingViewControllerConfigurable.h"

#include "Platform/Declarative/HostingController.h"
#include "Platform/UI/LayoutConstraint.h"
#include "Platform/UI/View.h"

#include <stdexcept>

namespace jorvale {

namespace ui = platform::ui;

namespace {

ui::ViewController& asController(UIHostingViewControllerConfigurable& configurable) {
    // The interface does not derive from ViewController, so only a dynamic cast across the
    // complete object can find that base.
    auto* controller = dynamic_cast<ui::ViewController*>(&configurable);
    if (!controller) throw std::logic_error("the default hosting operations need a view controller");
    return *controller;
}

}  // namespace

void UIHostingViewControllerConfigurable::removeAndHideHostingViewController(
    const std::shared_ptr<platform::declarative::HostingController>& childHostingVC) {
    if (!childHostingVC) return;
    childHostingVC->willMove(nullptr);
    childHostingVC->view()->removeFromSuperview();
    childHostingVC->removeFromParent();
}

void UIHostingViewControllerConfigurable::setupAndShowHostingViewController(
    const std::shared_ptr<platform::declarative::HostingController>& childHostingVC) {
    if (!childHostingVC) return;
    // Checked before the child is touched, so a throw leaves the hierarchy as it was.
    ui::ViewController& receiver = asController(*this);
    auto view = receiver.view();
    receiver.addChild(childHostingVC);
    auto childView = childHostingVC->view();
    // Left on, the constraints derived from the autoresizing mask would compete with the four edge
    // constraints below.
    childView->setTranslatesAutoresizingMaskIntoConstraints(false);
    view->addSubview(childView);
    ui::LayoutConstraint::activate({childView->topAnchor().constraint(view->topAnchor()),
                                    childView->leftAnchor().constraint(view->leftAnchor()),
                                    childView->rightAnchor().constraint(view->rightAnchor()),
                                    childView->bottomAnchor().constraint(view->bottomAnchor())});
    childHostingVC->didMove(&receiver);
}

}  // namespace jorvale
