// The app launcher the host offers the shell: there is none. A destination no plugin shows ends here and
// is only logged.
//
// Thread safety: main thread.
#pragma once

#include "Tarvelle/Export.h"
#include "Wendrith/Classes/AppLauncherManaging.h"

namespace tarvelle {

class TARVELLE_EXPORT WendrithAppLauncherManager : public wendrith::AppLauncherManaging {
public:
    static constexpr const char* kLogType = "Tarvelle/WendrithAppLauncherManager";

    void showAppLauncher() override {}
    // Logs "App is being asked to route to <destination> but this is not implemented." at info level.
    void go(const tessaline::Destination& to) override;
};

}  // namespace tarvelle
