// The targets of a declarative tree (ScreenTargets.h says which): its open presentations' buttons and
// sheets, topmost first; the toolbar items of its deepest top screen; and its elements in tree order, each
// pressing its nearest button, link or toggle and typing into its nearest text or search field.
//
// Thread safety: main thread only.
#pragma once

#include "TestSupport/HostRunner/TargetNodes.h"

namespace platform::declarative {
class Host;
}
namespace platform::foundation {
class ManualClock;
}

namespace testsupport::screentargets {

// Each visits the nodes of the tree `host` holds, driven on `clock`, until `visit` answers true (true then).
bool visitPresentations(platform::declarative::Host& host, platform::foundation::ManualClock& clock,
                        const Visitor& visit);
bool visitToolbar(platform::declarative::Host& host, platform::foundation::ManualClock& clock, const Visitor& visit);
bool visitTree(platform::declarative::Host& host, platform::foundation::ManualClock& clock, const Visitor& visit);

}  // namespace testsupport::screentargets
