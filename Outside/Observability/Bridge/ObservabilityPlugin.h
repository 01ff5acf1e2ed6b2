// The observability framework's bridge plugin "ObservabilityPlugin": script reports telemetry records
// ("collect", one JSON object) that go to the session's collector, and tells native code when it has gone
// idle ("idle", a timestamp), which reaches the idle callback the plugin was made with.
//
// Thread safety: the bound methods may run on any thread; the collector and the callback accept that.
#pragma once

#include "Outside/Cumulex/Plugin.h"
#include "Outside/Observability/Bridge/Export.h"
#include "Outside/Observability/Collector.h"
#include "Outside/Observability/InstrumentedSession.h"

#include <functional>
#include <memory>
#include <string>

namespace outside::observability {

class OUTSIDE_OBSERVABILITY_BRIDGE_EXPORT ObservabilityPlugin : public cumulex::Plugin {
public:
    using IdleCallback = std::function<void(double timestamp)>;

    ObservabilityPlugin(std::shared_ptr<Collector> collector, std::shared_ptr<InstrumentedSession> instrumentedSession,
                        IdleCallback idleCallback);
    ObservabilityPlugin(const ObservabilityPlugin&) = delete;
    ObservabilityPlugin& operator=(const ObservabilityPlugin&) = delete;

    std::string pluginNamespace() const override { return "ObservabilityPlugin"; }
    void bind(cumulex::Binder& binder) override;

    const std::shared_ptr<InstrumentedSession>& instrumentedSession() const { return instrumentedSession_; }

private:
    std::shared_ptr<Collector> collector_;
    std::shared_ptr<InstrumentedSession> instrumentedSession_;
    IdleCallback idleCallback_;
};

}  // namespace outside::observability
