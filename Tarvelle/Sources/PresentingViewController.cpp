/*
 * Walks from the application's root through the selected tab to the top screen, giving up with
 * null at the first link that does not fit.
 */
#include "Tarvelle/Sources/PresentingViewController.h"

#include "Platform/UI/NavigationController.h"
#include "Platform/UI/TabBarController.h"
#include "Tarvelle/Sources/Protocols/ConfigurableApplication.h"

namespace tarvelle {

std::shared_ptr<platform::ui::ViewController> presentingViewController(
    const std::shared_ptr<ConfigurableApplication>& application) {
    if (!application) return nullptr;
    // The cast yields null for a null root too, so one test covers both cases.
    const auto tabs = std::dynamic_pointer_cast<platform::ui::TabBarController>(application->rootViewController());
    if (!tabs) return nullptr;
    const auto navigation =
        std::dynamic_pointer_cast<platform::ui::NavigationController>(tabs->selectedViewController());
    return navigation ? navigation->topViewController() : nullptr;
}

}  // namespace tarvelle
