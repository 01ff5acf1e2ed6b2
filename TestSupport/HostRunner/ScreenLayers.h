// The screen as a person sees it, the topmost layer first: the open sheets, alerts and dialogs, then each
// presented screen down to the window's root (nothing under a full-screen presentation); in each layer the
// presentations of its declarative trees, its alert's actions, the bar buttons of its navigation bars, the
// toolbar items of its navigation stacks, then its views and declarative trees in tree order. A navigation
// controller's screens under its top one, the tabs not selected and hidden views are left out.
//
// Thread safety: main thread only.
#pragma once

#include "TestSupport/HostRunner/TargetNodes.h"

namespace platform::foundation {
class ManualClock;
}
namespace platform::ui {
class Window;
}

namespace testsupport::screentargets {

// Visits what `window` shows in that order, driven on `clock`, until `visit` answers true.
void visitScreen(const platform::ui::Window& window, platform::foundation::ManualClock& clock, const Visitor& visit);

// Scrolls the lazy lists of each layer's declarative trees, topmost layer first, as a person scrolls to look
// for a row, until `visit` takes one of the rows built on the way; false when none does.
bool scrollScreenToFind(const platform::ui::Window& window, platform::foundation::ManualClock& clock,
                        const Visitor& visit);

}  // namespace testsupport::screentargets
