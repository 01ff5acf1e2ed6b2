#include "Outside/Observability/Bridge/ObservabilityPlugin.h"

#include "Outside/Cumulex/Binder.h"
#include "Platform/Foundation/JSON.h"

namespace outside::observability {

ObservabilityPlugin::ObservabilityPlugin(std::shared_ptr<Collector> collector,
                                         std::shared_ptr<InstrumentedSession> instrumentedSession,
                                         IdleCallback idleCallback)
    : collector_(std::move(collector)),
      instrumentedSession_(std::move(instrumentedSession)),
      idleCallback_(std::move(idleCallback)) {}

void ObservabilityPlugin::bind(cumulex::Binder& binder) {
    // The methods hold what they call, not the plugin, so a bridge never keeps the plugin alive.
    binder.bind("collect", [collector = collector_](platform::foundation::JSON record) {
        if (collector && record.is_object()) collector->collect(record);
    });
    binder.bind("idle", [callback = idleCallback_](double timestamp) {
        if (callback) callback(timestamp);
    });
}

}  // namespace outside::observability
