// What the web runtime needs of the application that hosts it: worker plugins, module invalidation,
// network availability, persistent stores by id, HTTP transport, the log sink and the idle callback.
//
// Every store, every request and every log line of the runtime passes through the host. The same store id
// gives the same content across calls and launches; the ids asked for are "Bootstrap_Cache1",
// "Bootstrap_Cache2", "Module_Cache1", "Module_Cache2", "BinaryCache", "DastrelBinaryStore" and
// "Bootstrap_Promotion" (the boot manager's promotion record).
//
// Thread safety: implementations must accept every call from any thread; `logMessage` runs synchronously
// on the logging thread, and `sendRequest` may complete on any thread but must not complete on a thread
// that waits for it.
#pragma once

#include "Corvessa/Common/KeyValueStore.h"
#include "Corvessa/Common/LogLevel.h"
#include "Corvessa/Common/WorkerPlugin.h"
#include "Corvessa/Export.h"
#include "Outside/Observability/InstrumentationContext.h"
#include "Platform/Foundation/Data.h"
#include "Platform/Foundation/Error.h"
#include "Platform/Foundation/URLRequest.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace corvessa {

class CORVESSA_EXPORT HostApp {
public:
    // The answer's body, the HTTP response and the error, each when there is one.
    using SendCompletion =
        std::function<void(std::optional<platform::foundation::Data>,
                           std::optional<platform::foundation::HTTPURLResponse>, platform::foundation::ErrorPtr)>;

    virtual ~HostApp() = default;

    // Read again each time a bridge plugin list is assembled.
    virtual std::vector<WorkerPlugin> workerPlugins() const = 0;
    // Script asked to invalidate the module `name`; what follows is the host's choice.
    virtual void invalidateModule(const std::string& name) = 0;
    virtual bool isNetworkAvailable() const = 0;
    // The persistent store for `storeID`. Throws platform::foundation::Error when there is none; the
    // component asking then fails to be made with that error.
    virtual std::shared_ptr<KeyValueStore> cache(const std::string& storeID) = 0;
    // Performs one HTTP request without following redirects; `completion` is called exactly once. The
    // context is the caller's observability activity (may be null).
    virtual void sendRequest(const platform::foundation::URLRequest& request,
                             std::shared_ptr<const outside::observability::InstrumentationContext> context,
                             SendCompletion completion) = 0;
    // Receives every formatted runtime log line with its level.
    virtual void logMessage(const std::string& message, LogLevel level) = 0;
    // The observability bridge plugin reported idleness at `timestamp`.
    virtual void onIdle(double timestamp) = 0;
};

}  // namespace corvessa
