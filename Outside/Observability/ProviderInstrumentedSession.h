// The instrumented session the host registers for its signed-in user (VelmoraInstrumentation::
// registerSession with a provider): it records like InMemoryInstrumentedSession and uploads what it
// recorded through its provider's transport when its telemetry publisher is asked to publish.
//
// The session keeps its provider for its whole life. Uploads are off until the host turns them on with
// the session setting (setUploadsEnabled).
//
// Thread safety: every member may be called from any thread.
#pragma once

#include "Outside/Observability/Export.h"
#include "Outside/Observability/InMemoryInstrumentedSession.h"
#include "Outside/Observability/InstrumentationProvider.h"
#include "Outside/Observability/TelemetryPublisher.h"

#include <atomic>
#include <memory>
#include <string>

namespace outside::observability {

class OUTSIDE_OBSERVABILITY_EXPORT ProviderInstrumentedSession : public InstrumentedSession {
public:
    // REQUIRES: provider is not null (else throws std::invalid_argument).
    static std::shared_ptr<ProviderInstrumentedSession> make(std::shared_ptr<InstrumentationProvider> provider);

    ProviderInstrumentedSession(const ProviderInstrumentedSession&) = delete;
    ProviderInstrumentedSession& operator=(const ProviderInstrumentedSession&) = delete;

    std::shared_ptr<Instrumentation> instrumentation(const std::string& ownerType) override;
    std::shared_ptr<Collector> collector() override;
    std::shared_ptr<Activity> startRootActivity(const std::string& name) override;

    // The session setting: whether the telemetry publisher uploads.
    void setUploadsEnabled(bool enabled);
    bool uploadsEnabled() const;

    // The one publisher of this session.
    const std::shared_ptr<TelemetryPublisher>& telemetryPublisher() const { return publisher_; }
    // What the session recorded so far.
    const std::shared_ptr<InMemoryInstrumentedSession>& recorder() const { return recorder_; }
    const std::shared_ptr<InstrumentationProvider>& provider() const { return provider_; }

private:
    explicit ProviderInstrumentedSession(std::shared_ptr<InstrumentationProvider> provider);

    const std::shared_ptr<InstrumentationProvider> provider_;
    const std::shared_ptr<InMemoryInstrumentedSession> recorder_;
    std::shared_ptr<std::atomic<bool>> uploadsEnabled_;
    std::shared_ptr<TelemetryPublisher> publisher_;
};

}  // namespace outside::observability
