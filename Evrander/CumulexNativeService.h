// The contract of every native service offered to web content through the bridge: its identity, three
// hooks its owner fills in (enablement check, permission prompt, logger), and the shared behaviour of
// every plugin: the enablement query, permission checks, log lines and task start/end reports.
//
// A plugin brackets each bridge task with cumulexTaskStarted and exactly one cumulexTaskEnded under the
// same task name, and asks serviceIsEnabled first.
//
// Enablement and permission checks block their caller until the host answers, but never longer than
// a time-out (enablementCheckTimeout, permissionPromptTimeout): a host function that never answers, or
// that needs the very thread the caller blocks, ends as a failure. Only the first answer of a host
// function counts; later calls of its completion are ignored.
//
// Thread safety: the hooks may be read and replaced from any thread at any time (guarded by a mutex);
// every operation may be called from any thread.
#pragma once

#include "Evrander/CumulexEnablementCheck.h"
#include "Evrander/CumulexLogLevel.h"
#include "Evrander/CumulexLogger.h"
#include "Evrander/CumulexPermissionCheck.h"
#include "Evrander/CumulexPluginFailure.h"
#include "Evrander/Export.h"
#include "Platform/Dispatch/DispatchClock.h"
#include "Platform/Foundation/JSONFwd.h"

#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace evrander {

class EVRANDER_EXPORT CumulexNativeService {
public:
    CumulexNativeService() = default;
    virtual ~CumulexNativeService() = default;
    CumulexNativeService(const CumulexNativeService&) = delete;
    CumulexNativeService& operator=(const CumulexNativeService&) = delete;

    virtual std::string pluginId() const = 0;
    virtual std::string pluginVersion() const = 0;

    // The host's enablement check; none means always enabled.
    EnablementCheck enablementCheck() const;
    void setEnablementCheck(EnablementCheck check);
    // The host's permission prompt; none means the plugin's own prompt is used.
    PermissionCheckFunction permissionCheck() const;
    void setPermissionCheck(PermissionCheckFunction check);
    std::shared_ptr<CumulexLogger> loggerDelegate() const;
    void setLoggerDelegate(std::shared_ptr<CumulexLogger> logger);

    // Without an enablement check: enabled, at once. Otherwise runs the check with `context` on the
    // global queue and blocks until it answers: its result, or failure(error) of kind unexpected when
    // it throws. When it has not answered within enablementCheckTimeout(), the result is a failure of
    // kind unexpected ("The enablement check did not answer in time.").
    virtual EnablementCheckResult serviceIsEnabled(const std::optional<platform::foundation::JSON>& context) const;

    // Forward to the logger delegate with this plugin's id and version; nothing without a delegate.
    virtual void log(const std::string& taskName, const std::string& message, CumulexLogLevel level) const;
    virtual void cumulexTaskStarted(const std::string& taskName) const;
    virtual void cumulexTaskEnded(const std::string& taskName,
                                  const std::optional<platform::foundation::JSON>& taskResults,
                                  const std::shared_ptr<const CumulexPluginFailure>& failure) const;

    // The raw platform status of each capability in `permissions` (a later duplicate overwrites an
    // earlier one); asks nothing.
    static std::map<PermissionType, int> getPermissionStatus(const std::vector<PermissionType>& permissions);

    // Reads the statuses with `authStatusCheckFunction`; when all are granted returns them at once.
    // Otherwise runs the host's prompt (or, without one, `defaultPermCheckFunction`) on the global queue,
    // blocks until its completion runs or permissionPromptTimeout() passes, and returns the statuses
    // read again, granted or not.
    static PermissionCheckResult checkPermissions(const std::vector<PermissionType>& permissions,
                                                  const std::optional<std::string>& rationaleText,
                                                  PermissionCheckFunction defaultPermCheckFunction,
                                                  PermissionCheckFunction hostAppPermCheckFunction,
                                                  const AuthStatusCheckFunction& authStatusCheckFunction);

    // The process-wide time-outs of the two blocking checks (30 seconds and 5 minutes by default).
    static platform::dispatch::Duration enablementCheckTimeout();
    static void setEnablementCheckTimeout(platform::dispatch::Duration timeout);
    static platform::dispatch::Duration permissionPromptTimeout();
    static void setPermissionPromptTimeout(platform::dispatch::Duration timeout);

private:
    mutable std::mutex hooksMutex_;
    EnablementCheck enablementCheck_;
    PermissionCheckFunction permissionCheck_;
    std::shared_ptr<CumulexLogger> loggerDelegate_;
};

}  // namespace evrander
