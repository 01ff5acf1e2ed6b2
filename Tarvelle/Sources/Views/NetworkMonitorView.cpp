/*
 * Lays out three buttons that forward to one shared NetworkMonitor, choosing the first button's
 * label from the monitor's state at each build.
 */
#include "Tarvelle/Sources/Views/NetworkMonitorView.h"

#include "Platform/Declarative/BuildContext.h"
#include "Platform/Declarative/Builders.h"
#include "Tarvelle/Sources/Views/DeveloperButtonStyle.h"

namespace tarvelle {

namespace d = platform::declarative;

d::Element NetworkMonitorView::body(d::BuildContext& ctx) const {
    // Ties this body to the monitor's changes; without it the toggle could keep its old label
    // after a tap.
    ctx.observe(networkMonitor);
    // The handlers capture this shared pointer, not the view, so the monitor stays alive as long
    // as they do.
    const auto monitor = networkMonitor;
    const char* toggleKey = monitor->enabled.get() ? "stop-network-monitoring" : "start-network-monitoring";
    return d::hstack(d::StackSpec{d::Alignment::center},
                     d::component<StyledButton>(
                         toggleKey, [monitor] { monitor->toggle(); }, developerButtonStyle()),
                     d::component<StyledButton>(
                         "clear-network-monitoring", [monitor] { monitor->clear(); }, developerButtonStyle()),
                     d::component<StyledButton>(
                         "show-network-monitoring", [monitor] { monitor->viewLogger(); }, developerButtonStyle()))
        .padding();
}

}  // namespace tarvelle
