// What the runner reads of what the window shows, as a person reads it: whether the shell's tabs are up, a
// tab by its title, the title of the selected tab's top screen, and what the home's status card says.
//
// Thread safety: main thread only.
#pragma once

#include <cstddef>
#include <string>

namespace testsupport {

class WindowScreens;

// What homeStatus() answers while the home shows no status card (it hides it while a sync runs).
constexpr const char* kNoStatusCard = "no status card";

// Whether the window's root is the shell's tab bar with its tabs.
bool hasTabs(const WindowScreens& screens);
// The index of the tab titled `title`; fails "tab" (RunFailure) when there is none.
std::size_t tabIndex(const WindowScreens& screens, const std::string& title);
// The title of the selected tab's top screen, or "".
std::string screenTitle(const WindowScreens& screens);
// The home's connection status as its card shows it, or kNoStatusCard.
std::string homeStatus(const WindowScreens& screens);

}  // namespace testsupport
