// What a hybrid container reports of its runtime boots and page routes. Every report has an empty
// default, so an implementation overrides only what it records.
//
// A boot starts when the runtime controller calls its bootstrapper and ends when the page reports ready
// (no error) or the runtime fails (its error). A route starts when a view controller begins routing and
// ends with its outcome.
//
// Thread safety: the container reports on the main queue.
#pragma once

#include "Corvessa/Export.h"
#include "Corvessa/MHC/PageReferenceRoute.h"
#include "Outside/Observability/InstrumentationContext.h"
#include "Platform/Foundation/Error.h"

#include <optional>

namespace corvessa {

class CORVESSA_EXPORT ContainerInstrumentation {
public:
    virtual ~ContainerInstrumentation() = default;

    virtual void bootDidStart() {}
    virtual void bootDidEnd(platform::foundation::ErrorPtr /*error*/) {}
    virtual void routeDidStart(const PageReferenceRoute& /*route*/,
                               const std::optional<outside::observability::InstrumentationContext>& /*context*/) {}
    virtual void routeDidEnd(const PageReferenceRoute& /*route*/, platform::foundation::ErrorPtr /*error*/) {}
};

}  // namespace corvessa
