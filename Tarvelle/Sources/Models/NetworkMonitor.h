// The developers' switch over the SDK's traffic inspector: start and stop its recording (requests to
// "/services/oauth2" are never recorded), forget what it recorded, and show its list screen. `enabled`
// mirrors whether the inspector records, as last read from it; it is read at creation, so a recording
// started elsewhere before shows as on.
//
// Thread safety: main thread only (the screens and the logout call it there; `enabled` is published there).
#pragma once

#include "Outside/QuorvaneSDK/QVTrafficInspector.h"
#include "Platform/Reactive/ObservableObject.h"
#include "Platform/Reactive/Published.h"
#include "Tarvelle/Export.h"

#include <memory>

namespace tarvelle {

class TARVELLE_EXPORT NetworkMonitor : public platform::reactive::ObservableObject {
public:
    static constexpr const char* kIgnoredPathPart = "/services/oauth2";

    // The one monitor of the application, over the SDK's shared inspector; made on first use.
    static const std::shared_ptr<NetworkMonitor>& shared();

    // A monitor over `inspector`, which must outlive it (the shared monitor uses the SDK's shared one).
    explicit NetworkMonitor(outside::quorvanesdk::QVTrafficInspector& inspector);

    platform::reactive::Published<bool> enabled{*this, false};

    // Starts recording, then (re)sets the ignore rule for the OAuth endpoints.
    void start();
    void stop();
    void clear();
    // stop() when enabled, else start().
    void toggle();
    // Presents the inspector's list of recorded requests over the current screen.
    void viewLogger();

private:
    void updateStatus();

    outside::quorvanesdk::QVTrafficInspector& trafficInspector_;
};

}  // namespace tarvelle
