// The targets of imperative views (ScreenTargets.h says which): a view named by its accessibility
// identifier, label or text (a pressable view by the texts inside it too) presses itself, else the first
// pressable view inside it, else its nearest pressable ancestor; an editable text view is typed into.
//
// Thread safety: main thread only.
#pragma once

#include "TestSupport/HostRunner/TargetNodes.h"

#include <vector>

namespace platform::ui {
class View;
}

namespace testsupport::screentargets {

// Whether `view` is shown (not hidden, not transparent).
bool isShown(const platform::ui::View& view);

// The node of `view` (`above` holds its ancestors, root first); one with no identifier or text names nothing.
Node viewNode(platform::ui::View& view, const std::vector<platform::ui::View*>& above);

}  // namespace testsupport::screentargets
