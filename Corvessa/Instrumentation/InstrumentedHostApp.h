// A HostApp that records each request as an "Http" activity: the activity's tracing header fields are
// added to the request (appended to a header of the same name), and the activity stops with a
// Qv_Corvessa_Http message (URL with its query redacted, method, body sizes, status, query length) before
// the caller hears the answer. Every other requirement forwards to the wrapped host unchanged.
//
// Thread safety: as the wrapped host; each request has its own activity and message, and the caller's
// completion runs on the thread the wrapped host answers on.
#pragma once

#include "Corvessa/Common/HostApp.h"
#include "Corvessa/Export.h"
#include "Outside/Observability/InstrumentedSession.h"

#include <memory>

namespace corvessa {

class CORVESSA_EXPORT InstrumentedHostApp : public HostApp {
public:
    // REQUIRES: both non-null.
    InstrumentedHostApp(std::shared_ptr<HostApp> hostApp,
                        const std::shared_ptr<outside::observability::InstrumentedSession>& instrumentedSession);
    InstrumentedHostApp(const InstrumentedHostApp&) = delete;
    InstrumentedHostApp& operator=(const InstrumentedHostApp&) = delete;

    std::vector<WorkerPlugin> workerPlugins() const override;
    void invalidateModule(const std::string& name) override;
    bool isNetworkAvailable() const override;
    std::shared_ptr<KeyValueStore> cache(const std::string& storeID) override;
    // Sends the request with the activity's header fields under the caller's `context` (the activity
    // itself is started under it too).
    void sendRequest(const platform::foundation::URLRequest& request,
                     std::shared_ptr<const outside::observability::InstrumentationContext> context,
                     SendCompletion completion) override;
    void logMessage(const std::string& message, LogLevel level) override;
    void onIdle(double timestamp) override;

    const std::shared_ptr<HostApp>& hostApp() const { return hostApp_; }

private:
    const std::shared_ptr<HostApp> hostApp_;
    const std::shared_ptr<outside::observability::Instrumentation> instrumentation_;
};

}  // namespace corvessa
