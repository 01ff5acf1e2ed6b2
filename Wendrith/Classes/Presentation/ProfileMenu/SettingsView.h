// The shell's maintenance screen, shown as a sheet from the profile menu: the host's name and version
// pairs (a long press copies the whole list as text), "Rebootstrap", which rebuilds the application at
// once, and clearing the cached data after a confirmation. Both actions are disabled while the registry's
// offline primer ("QuintarelPrimer", 1) reports a sync in progress, as read each time their rows come on
// screen.
//
// Thread safety: built and acted on on the main thread; the primer's status is read off it and the
// answer comes back on the main queue.
#pragma once

#include "Platform/Declarative/Component.h"
#include "Platform/Dispatch/OnceCallback.h"
#include "Wendrith/Classes/AppHostDelegate.h"
#include "Wendrith/Classes/SettingsVersionInfo.h"
#include "Wendrith/Export.h"

#include <memory>
#include <string>
#include <vector>

namespace tessaline {
class PlatformAPI;
}

namespace wendrith {

// The list as text: for each entry in order its name, " = ", its version and a line feed; empty for none.
WENDRITH_EXPORT std::string versionInfoString(const std::vector<SettingsVersionInfo>& versions);

// Answers, on the main queue, whether the actions must be disabled: true exactly when the registry of
// `platformAPI` holds the offline primer and its overall status is InProgress. Without a registry or a
// primer (or another type under its identifier) the answer is false. `completion` is called once.
// REQUIRES: the main thread.
WENDRITH_EXPORT void shouldDisableClearCache(const std::shared_ptr<tessaline::PlatformAPI>& platformAPI,
                                             platform::dispatch::OnceCallback<void(bool)> completion);

class WENDRITH_EXPORT SettingsView : public platform::declarative::Component {
public:
    SettingsView(std::shared_ptr<tessaline::PlatformAPI> platformAPI, std::shared_ptr<AppHostDelegate> appHost)
        : platformAPI_(std::move(platformAPI)), appHost_(std::move(appHost)) {}

    // The host's version list as text (versionInfoString of appHost's versionInfo()).
    std::string versionInfoString() const;

    platform::declarative::Element body(platform::declarative::BuildContext& ctx) const override;
    std::string debugName() const override { return "SettingsView"; }

private:
    std::shared_ptr<tessaline::PlatformAPI> platformAPI_;
    std::shared_ptr<AppHostDelegate> appHost_;
};

}  // namespace wendrith
