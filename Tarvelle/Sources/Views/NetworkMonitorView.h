// The network monitor's row of three developer buttons: start or stop recording (its label follows
// `enabled`), clear, and show the recorded requests.
//
// Thread safety: a value; its body runs on the main thread.
#pragma once

#include "Platform/Declarative/Component.h"
#include "Tarvelle/Export.h"
#include "Tarvelle/Sources/Models/NetworkMonitor.h"

#include <memory>

namespace tarvelle {

class TARVELLE_EXPORT NetworkMonitorView : public platform::declarative::Component {
public:
    // REQUIRES: networkMonitor is not null.
    explicit NetworkMonitorView(std::shared_ptr<NetworkMonitor> networkMonitor)
        : networkMonitor(std::move(networkMonitor)) {}

    platform::declarative::Element body(platform::declarative::BuildContext& ctx) const override;

    const std::shared_ptr<NetworkMonitor> networkMonitor;
};

}  // namespace tarvelle
