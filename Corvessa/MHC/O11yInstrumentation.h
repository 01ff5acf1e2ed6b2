// Container instrumentation over an observability session: one activity "ContainerBoot" per boot (a
// root activity) and one activity "ContainerRoute" per route (under the route's context, a root without
// one), recorded by the session's instrumentation for the owner type "O11yInstrumentation".
//
// An ending with an error records the error before the activity stops; each activity stops once. A boot
// that starts while another is running stops the older one first. An ending with no activity running
// (a ready report after the boot ended) records nothing. Routes of equal value end in the order they
// started.
//
// Thread safety: every report may come from any thread.
#pragma once

#include "Corvessa/Export.h"
#include "Corvessa/MHC/ContainerInstrumentation.h"
#include "Outside/Observability/Activity.h"
#include "Outside/Observability/Instrumentation.h"
#include "Outside/Observability/InstrumentedSession.h"

#include <memory>
#include <mutex>
#include <utility>
#include <vector>

namespace corvessa {

class CORVESSA_EXPORT O11yInstrumentation : public ContainerInstrumentation {
public:
    explicit O11yInstrumentation(const std::shared_ptr<outside::observability::InstrumentedSession>& session);
    O11yInstrumentation(const O11yInstrumentation&) = delete;
    O11yInstrumentation& operator=(const O11yInstrumentation&) = delete;

    void bootDidStart() override;
    void bootDidEnd(platform::foundation::ErrorPtr error) override;
    void routeDidStart(const PageReferenceRoute& route,
                       const std::optional<outside::observability::InstrumentationContext>& context) override;
    void routeDidEnd(const PageReferenceRoute& route, platform::foundation::ErrorPtr error) override;

private:
    std::shared_ptr<outside::observability::Instrumentation> instrumentation_;
    std::mutex mutex_;
    std::shared_ptr<outside::observability::Activity> boot_;
    std::vector<std::pair<PageReferenceRoute, std::shared_ptr<outside::observability::Activity>>> routes_;
};

}  // namespace corvessa
