#include "Platform/Declarative/HostingController.h"

#include "Platform/Declarative/HostingView.h"
#include "Platform/UI/Application.h"

namespace platform::declarative {

HostingController::HostingController(Element rootView, Environment environment)
    : host_(std::make_shared<Host>(std::move(rootView), std::move(environment))) {
    host_->setVisible(false);
}

void HostingController::setRootView(Element rootView) {
    host_->setRoot(std::move(rootView));
    if (isViewLoaded()) host_->render();
}

void HostingController::loadView() {
    setView(ui::make<HostingView>(host_, ui::Application::shared().mainScreen().bounds,
                                  std::static_pointer_cast<HostingController>(weak_from_this().lock())));
    updateEnvironment();
    host_->render();
}

void HostingController::viewWillAppear(bool animated) {
    ViewController::viewWillAppear(animated);
    updateEnvironment();
    host_->setVisible(true);
    host_->render();
}

void HostingController::viewDidDisappear(bool animated) {
    ViewController::viewDidDisappear(animated);
    host_->setVisible(false);
}

void HostingController::updateEnvironment() {
    auto& environment = host_->environment();
    const ui::Size viewport = view()->bounds().size;
    const ui::EdgeInsets safeArea = view()->safeAreaInsets();
    if (environment.viewport == viewport && environment.safeAreaInsets == safeArea) return;
    environment.viewport = viewport;
    environment.safeAreaInsets = safeArea;
    host_->environmentChanged();
}

}  // namespace platform::declarative
