// An instrumented session: hands out one Instrumentation per owner type, and starts root activities of
// its own (each the start of a new trace). The runtime receives one at its creation and passes it on
// unchanged to everything that records.
//
// Thread safety: implementations accept calls from any thread.
#pragma once

#include "Outside/Observability/Activity.h"
#include "Outside/Observability/Collector.h"
#include "Outside/Observability/Export.h"
#include "Outside/Observability/Instrumentation.h"

#include <memory>
#include <string>

namespace outside::observability {

class OUTSIDE_OBSERVABILITY_EXPORT InstrumentedSession {
public:
    virtual ~InstrumentedSession() = default;

    // The instrumentation of `ownerType` ("BootstrapManager", "ResourceDownloader", ...); the same object
    // for the same type.
    virtual std::shared_ptr<Instrumentation> instrumentation(const std::string& ownerType) = 0;

    // The collector of what script reports through the observability bridge plugin.
    virtual std::shared_ptr<Collector> collector() = 0;

    // Starts the root activity `name`, or gives null when the session records none. Its context names
    // the new trace (traceId, the root's id) and the activity (parentActivityId); the caller stops it.
    virtual std::shared_ptr<Activity> startRootActivity(const std::string& name) = 0;
};

}  // namespace outside::observability
