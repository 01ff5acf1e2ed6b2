// The root screen of the runtime's developer console: the configuration summary with the "Log
// Collection" switch, links to the log and task screens (while collection is on, each only when its
// logger exists) and to the resource, module and binary data cache browsers (with their entry counts),
// and the host's custom action buttons.
//
// The switch reads and writes "isLogCollectionEnabled" in the standard user defaults; turning it makes or
// drops the console loggers and then, animated, shows or hides the "Logs" and "Tasks" links. Link
// destinations are made when a link is followed, so the browsers read their stores when they open; the
// counts are read each time the screen is built.
//
// Queue: made and built on the main thread; a custom action runs there.
#pragma once

#include "Corvessa/BootManager/BootstrapConfiguration.h"
#include "Corvessa/Common/KeyValueStore.h"
#include "Corvessa/Console/DebugConsoleAction.h"
#include "Corvessa/Console/Views/SummaryViewModel.h"
#include "Corvessa/Export.h"
#include "Corvessa/Module/DuoCacheStore.h"
#include "Platform/Declarative/Component.h"
#include "Platform/Foundation/URL.h"

#include <memory>
#include <optional>
#include <vector>

namespace corvessa {

class CORVESSA_EXPORT DebugConsoleView : public platform::declarative::Component {
public:
    // REQUIRES: the stores are not null.
    DebugConsoleView(const platform::foundation::URL& endpointURL, const BootstrapConfiguration& configuration,
                     std::shared_ptr<DuoCacheStore> resourceStore, std::shared_ptr<DuoCacheStore> moduleStore,
                     std::shared_ptr<KeyValueStore> binaryDataCache,
                     std::optional<std::vector<DebugConsoleAction>> customActions);

    const SummaryViewModel& summaryViewModel() const { return summaryViewModel_; }

    platform::declarative::Element body(platform::declarative::BuildContext& ctx) const override;

private:
    platform::declarative::Element configurationSection(platform::declarative::BuildContext& ctx) const;
    platform::declarative::Element insightSection(platform::declarative::BuildContext& ctx) const;
    platform::declarative::Element customActionsSection() const;

    SummaryViewModel summaryViewModel_;
    std::shared_ptr<DuoCacheStore> resourceStore_;
    std::shared_ptr<DuoCacheStore> moduleStore_;
    std::shared_ptr<KeyValueStore> binaryDataCache_;
    std::optional<std::vector<DebugConsoleAction>> customActions_;
    // "isLogCollectionEnabled" when the view was made: the first value of the links' visibility.
    bool showLogInspectionMenus_;
};

}  // namespace corvessa
