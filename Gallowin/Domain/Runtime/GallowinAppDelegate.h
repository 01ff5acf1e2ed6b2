// What the runtime host app forwards to the bootstrapper: HTTP requests of the runtime, module
// invalidations and the worker environments' plugin list. The bootstrapper sets itself as the host app's
// delegate (held weakly).
//
// Thread safety: any thread; `sendRequest` completes exactly once, on a thread of the implementation's
// choosing.
#pragma once

#include "Corvessa/Common/HostApp.h"
#include "Corvessa/Common/WorkerPlugin.h"
#include "Gallowin/Export.h"

#include <memory>
#include <string>
#include <vector>

namespace gallowin {

class GALLOWIN_EXPORT GallowinAppDelegate {
public:
    virtual ~GallowinAppDelegate() = default;

    virtual void sendRequest(const platform::foundation::URLRequest& request,
                             std::shared_ptr<const outside::observability::InstrumentationContext> context,
                             corvessa::HostApp::SendCompletion completion) = 0;
    virtual void onModuleInvalidation(const std::string& moduleName) = 0;
    virtual std::vector<corvessa::WorkerPlugin> workerEnvironmentPlugins() = 0;
};

}  // namespace gallowin
