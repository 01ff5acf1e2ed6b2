// Where telemetry that script reports is gathered: each record is a JSON object as script sent it.
//
// Thread safety: implementations accept calls from any thread.
#pragma once

#include "Outside/Observability/Export.h"
#include "Platform/Foundation/JSONFwd.h"

namespace outside::observability {

class OUTSIDE_OBSERVABILITY_EXPORT Collector {
public:
    virtual ~Collector() = default;
    virtual void collect(const platform::foundation::JSON& record) = 0;
};

}  // namespace outside::observability
