/*
 * Finds the running application's objects afresh at each call, starting from the shared container
 * and going on by service identifier, plugin name or the screen's child tree. Nothing is kept
 * between calls, so a caller gets what the container holds at that moment, and a null at any step
 * becomes a null answer. The reset check is built from the same lookups. The last two functions
 * deal with the network: one reads the reachability status, the other raises the monitor's signal.
 */
#include "TestSupport/HostRunner/RunningApplication.h"

#include "Corvessa/Container/HybridViewController.h"
#include "Gallowin/Domain/Service/GallowinManager.h"
#include "Nolvaren/Classes/Domain/Nolvaren.h"
#include "Outside/QuorvaneSDK/QVSDKReachability.h"
#include "Quintarel/Classes/Presentation/Download/QuintarelPrimer.h"
#include "Tarvelle/Sources/ApplicationContainer.h"
#include "Tarvelle/Sources/ShellApplication.h"
#include "TestSupport/HostRunner/WindowScreens.h"
#include "Wendrith/Classes/WendrithApplication.h"

#include <gio/gio.h>

namespace testsupport {

std::shared_ptr<wendrith::WendrithApplication> runningShell() {
    // Casting a null pointer gives null, so no application and one that is not a ShellApplication
    // end the same way.
    const auto application =
        std::dynamic_pointer_cast<tarvelle::ShellApplication>(tarvelle::ApplicationContainer::shared().wendrithApp());
    return application ? application->wendrithApplication() : nullptr;
}

std::shared_ptr<quintarel::QuintarelPrimer> runningPrimer() {
    const auto application = tarvelle::ApplicationContainer::shared().wendrithApp();
    return application ? std::dynamic_pointer_cast<quintarel::QuintarelPrimer>(
                             application->getService(quintarel::QuintarelPrimer::serviceIdentifier()))
                       : nullptr;
}

std::shared_ptr<gallowin::GallowinManager> runningServiceManager() {
    const auto application = tarvelle::ApplicationContainer::shared().wendrithApp();
    return application
               ? std::dynamic_pointer_cast<gallowin::GallowinManager>(application->getService({"GallowinManager", 1}))
               : nullptr;
}

std::shared_ptr<nolvaren::Nolvaren> runtimePlugin() {
    const auto shell = runningShell();
    if (!shell) return nullptr;
    return std::dynamic_pointer_cast<nolvaren::Nolvaren>(shell->getPluginWithName(nolvaren::Nolvaren::name()));
}

std::shared_ptr<corvessa::HybridViewController> hybridPageIn(
    const std::shared_ptr<platform::ui::ViewController>& screen) {
    if (!screen) return nullptr;
    if (auto page = std::dynamic_pointer_cast<corvessa::HybridViewController>(screen)) return page;
    for (const auto& child : screen->children()) {
        if (auto page = hybridPageIn(child)) return page;
    }
    return nullptr;
}

std::shared_ptr<corvessa::HybridViewController> shownPage(const WindowScreens& screens) {
    return hybridPageIn(screens.selectedScreen());
}

bool runtimeWasReset() {
    // Before the first application is made this is false, and one service still there is enough to
    // make it false too.
    return tarvelle::ApplicationContainer::shared().wendrithApp() && !runningPrimer() && !runningServiceManager();
}

bool instanceReachable() {
    return outside::quorvanesdk::QVSDKReachability::reachabilityForInternetConnection()->currentReachabilityStatus() !=
           outside::quorvanesdk::QVSDKNetworkStatus::notReachable;
}

// TRUE is the signal's availability argument, sent whichever way the network went: goOffline sends
// it too, after stopping the server.
void signalNetworkChange() { g_signal_emit_by_name(g_network_monitor_get_default(), "network-changed", TRUE); }

}  // namespace testsupport
