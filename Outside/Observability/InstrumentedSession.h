// An instrumented session: hands out one Instrumentation per owner type. The runtime receives one at its
// creation and passes it on unchanged to everything that records.
//
// Thread safety: implementations accept calls from any thread.
#pragma once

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
};

}  // namespace outside::observability
