/*
 * Joins an in-memory recorder to a publisher that uploads from it. Everything that records is
 * forwarded to the recorder, and the publisher reads that same recorder when asked to publish. The
 * upload switch is an atomic flag shared with the publisher, so a change takes effect at its next
 * check.
 */
#include "Outside/Observability/ProviderInstrumentedSession.h"

#include <stdexcept>
#include <utility>

namespace outside::observability {

std::shared_ptr<ProviderInstrumentedSession> ProviderInstrumentedSession::make(
    std::shared_ptr<InstrumentationProvider> provider) {
    if (!provider) throw std::invalid_argument("A session needs a provider");
    // The constructor is private, so std::make_shared could not reach it.
    return std::shared_ptr<ProviderInstrumentedSession>(new ProviderInstrumentedSession(std::move(provider)));
}

ProviderInstrumentedSession::ProviderInstrumentedSession(std::shared_ptr<InstrumentationProvider> provider)
    : provider_(std::move(provider)),
      recorder_(InMemoryInstrumentedSession::make()),
      uploadsEnabled_(std::make_shared<std::atomic<bool>>(false)) {
    // The lambda holds the flag itself and not the session, so a publisher kept longer than its
    // session can still read the setting.
    publisher_ = std::make_shared<TelemetryPublisher>(recorder_, provider_,
                                                      [enabled = uploadsEnabled_] { return enabled->load(); });
}

std::shared_ptr<Instrumentation> ProviderInstrumentedSession::instrumentation(const std::string& ownerType) {
    return recorder_->instrumentation(ownerType);
}

std::shared_ptr<Collector> ProviderInstrumentedSession::collector() { return recorder_->collector(); }

std::shared_ptr<Activity> ProviderInstrumentedSession::startRootActivity(const std::string& name) {
    return recorder_->startRootActivity(name);
}

void ProviderInstrumentedSession::setUploadsEnabled(bool enabled) { uploadsEnabled_->store(enabled); }

bool ProviderInstrumentedSession::uploadsEnabled() const { return uploadsEnabled_->load(); }

}  // namespace outside::observability
