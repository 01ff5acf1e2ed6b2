/*
 * Answers the runner's questions from WindowScreens alone: tabs and titles come from its
 * controllers, the connection status from its dump.
 */
#include "TestSupport/HostRunner/WindowReadings.h"

#include "Platform/UI/TabBarController.h"
#include "TestSupport/HostRunner/DumpReading.h"
#include "TestSupport/HostRunner/RunFailure.h"
#include "TestSupport/HostRunner/WindowScreens.h"

namespace testsupport {

bool hasTabs(const WindowScreens& screens) {
    const auto tabs = screens.tabBar();
    return tabs && !tabs->viewControllers().empty();
}

std::size_t tabIndex(const WindowScreens& screens, const std::string& title) {
    const auto titles = screens.tabTitles();
    for (std::size_t index = 0; index < titles.size(); ++index) {
        // Of two tabs with the same title, the first wins.
        if (titles[index] == title) return index;
    }
    throw RunFailure("tab", "no tab \"" + title + "\"");
}

std::string screenTitle(const WindowScreens& screens) {
    const auto screen = screens.selectedScreen();
    // A navigation item title that is set wins even when empty; the controller's own title serves
    // only when it is unset.
    return screen ? screen->navigationItem().title.value_or(screen->title().value_or("")) : "";
}

std::string homeStatus(const WindowScreens& screens) {
    return textOf(screens.dump(), "connection_status")
        .value_or(screens.contains("\"Offline\"") ? "Offline" : kNoStatusCard);
}

}  // namespace testsupport
