/*
 * Shows destinations on a navigation controller while keeping the base class's record of them.
 * Control runs from go, which records and then looks for a plugin navigation, to show, which
 * presents or pushes the controller made. Both hold their targets weakly and lock them for the
 * length of one call.
 */
#include "TestSupport/Navigation/TestNavigator.h"

#include "Platform/Dispatch/QueueAssertion.h"
#include "Tessaline/Link.h"

namespace testsupport {

TestNavigator::TestNavigator(std::weak_ptr<platform::ui::NavigationController> navigationController)
    : navigationController_(std::move(navigationController)) {}

void TestNavigator::addPluginNavigation(std::weak_ptr<tessaline::PluginNavigation> navigation) {
    DISPATCH_ASSERT_MAIN_THREAD();
    pluginNavigations_.push_back(std::move(navigation));
}

void TestNavigator::go(const tessaline::Destination& to, bool replace) {
    DISPATCH_ASSERT_MAIN_THREAD();
    // The qualified name calls the base directly; an unqualified go would call this override again
    // without end.
    RecordingNavigation::go(to, replace);
    if (dynamic_cast<const tessaline::Link*>(&to)) return;
    for (const auto& weakNavigation : pluginNavigations_) {
        const auto navigation = weakNavigation.lock();
        if (!navigation || !navigation->canHandle(to)) continue;
        if (auto controller = navigation->destinationController(to)) show(*controller, replace);
        // Reached even when no controller was made: the first navigation that can handle a
        // destination ends the search, and later ones are not asked.
        return;
    }
}

void TestNavigator::show(const tessaline::DestinationController& controller, bool replace) {
    const auto navigationController = navigationController_.lock();
    if (!navigationController || !controller.viewController()) return;
    // Handled before replace is looked at, so a modal screen leaves the stack as it is.
    if (controller.preferredPresentation() == tessaline::DestinationController::Presentation::modal) {
        navigationController->present(controller.viewController(), false);
        return;
    }
    if (replace) navigationController->pop(false);
    navigationController->push(controller.viewController(), false);
}

std::vector<platform::foundation::URL> TestNavigator::links() const {
    std::vector<platform::foundation::URL> urls;
    for (const auto& visit : visits()) {
        if (const auto* link = visit.destination.as<tessaline::Link>()) urls.push_back(link->url());
    }
    return urls;
}

}  // namespace testsupport
