// What the runner reads of the application the host program runs (the shared application container's):
// its shell, the services it asks for, the runtime plugin, the hybrid page a screen (or the selected tab)
// holds, whether the host's Clear caches reset its runtime, and the SDK's reachability; and the signal by
// which the machine tells the process that its network changed.
//
// Thread safety: main thread only.
#pragma once

#include <memory>

namespace corvessa {
class HybridViewController;
}
namespace gallowin {
class GallowinManager;
}
namespace nolvaren {
class Nolvaren;
}
namespace platform::ui {
class ViewController;
}
namespace quintarel {
class QuintarelPrimer;
}
namespace wendrith {
class WendrithApplication;
}

namespace testsupport {

class WindowScreens;

// The shell of the application shown, or null before it is made.
std::shared_ptr<wendrith::WendrithApplication> runningShell();

// The application's primer, or null (none made yet, or the runtime was reset).
std::shared_ptr<quintarel::QuintarelPrimer> runningPrimer();

// The application's runtime service manager, or null.
std::shared_ptr<gallowin::GallowinManager> runningServiceManager();

// The application's runtime plugin, or null.
std::shared_ptr<nolvaren::Nolvaren> runtimePlugin();

// The hybrid page shown by `screen`: the screen itself or a child it contains (the runtime's page screen
// holds it as a child), depth first; null when there is none.
std::shared_ptr<corvessa::HybridViewController> hybridPageIn(
    const std::shared_ptr<platform::ui::ViewController>& screen);

// The hybrid page the selected tab of `screens` shows, or null.
std::shared_ptr<corvessa::HybridViewController> shownPage(const WindowScreens& screens);

// Whether the runtime was reset without a rebuild (the host's Clear caches): the application is there,
// its services are gone.
bool runtimeWasReset();

// What the runner says of such a runtime.
constexpr const char* kRuntimeReset = "the runtime was reset by Clear caches; `reload` starts it again";

// Whether the SDK's reachability, which the connectivity monitor sets, says the instance is reachable.
bool instanceReachable();

// Tells the process, as the machine does when its network changes, that connectivity may have changed:
// the host's connectivity monitor checks again.
void signalNetworkChange();

}  // namespace testsupport
