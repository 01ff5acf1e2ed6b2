// The model behind the debug plugin's screens: at creation it finds the runtime service manager
// ("GallowinManager", 1) in the platform API's registry and asks it for the worker's prefetch service, then
// its data service. It primes page references (progress through `update`), opens a page reference's
// destination, sets the record-data library's cache lifetimes, and starts the application's reset.
//
// Outcomes show only as log lines ("Tarvelle/DebugPluginModel"). A model made without a service manager
// stays without services; nothing retries.
//
// Thread safety: the screens call it on the main thread; the services arrive on the manager's thread and
// are guarded. `update` runs on the prefetch service's delivery thread.
#pragma once

#include "Corvessa/Common/Locale.h"
#include "Corvessa/MHC/PageRef.h"
#include "Platform/Reactive/ObservableObject.h"
#include "Platform/Reactive/Published.h"
#include "Tarvelle/Export.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace corvessa {
class PrefetchService;
}
namespace dastrel {
class DataServiceProtocol;
}
namespace gallowin {
class GallowinRequesting;
}
namespace tessaline {
class PlatformAPI;
}

namespace tarvelle {

class TARVELLE_EXPORT DebugPluginModel : public platform::reactive::ObservableObject {
public:
    static constexpr const char* kLogType = "Tarvelle/DebugPluginModel";
    // The largest lifetime in seconds whose milliseconds the data service can take.
    static constexpr std::int64_t kMaxTTLSeconds = 2147483647 / 1000;

    // Creates the model and requests both services (prefetch first). `resetWithoutReload` is the host's
    // reset of the application in place, which clearCaches() starts; none makes clearCaches() do nothing.
    static std::shared_ptr<DebugPluginModel> make(std::shared_ptr<tessaline::PlatformAPI> platformAPI,
                                                  std::function<void()> resetWithoutReload = {});

    DebugPluginModel(const DebugPluginModel&) = delete;
    DebugPluginModel& operator=(const DebugPluginModel&) = delete;

    platform::reactive::Published<int> metadataTTL{*this, 0};
    platform::reactive::Published<int> recorddataTTL{*this, 0};

    // Primes `pageRefs` (10 at once, plus `locale`'s labels when given). `update` gets each status text:
    // false for the whole request's states, true for one processed page reference. Without a prefetch
    // service nothing happens.
    void prefetch(const std::vector<corvessa::PageRef>& pageRefs, const std::optional<corvessa::Locale>& locale,
                  std::function<void(const std::string&, bool)> update);
    // Shows the destination of `pageRef` through the platform API's navigation (not replacing).
    void navigate(const corvessa::PageRef& pageRef);
    // Sets the metadata and record-data lifetimes (seconds, sent as milliseconds). Absent, zero and negative
    // values are skipped; a value above kMaxTTLSeconds is refused with an error line.
    void setTTL(std::optional<std::int64_t> metadataTTLSeconds, std::optional<std::int64_t> recorddataTTLSeconds);
    // Runs the reset given at creation on a background queue; returns at once.
    void clearCaches();

    bool hasPrefetchService() const;
    bool hasDataService() const;

private:
    struct Services;

    DebugPluginModel(std::shared_ptr<tessaline::PlatformAPI> platformAPI, std::function<void()> resetWithoutReload);
    void requestServices(const std::shared_ptr<gallowin::GallowinRequesting>& manager);

    const std::shared_ptr<tessaline::PlatformAPI> platformAPI_;
    const std::function<void()> resetWithoutReload_;
    const std::shared_ptr<Services> services_;
};

}  // namespace tarvelle
