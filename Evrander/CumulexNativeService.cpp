/*
 * Runs a plugin's enablement check and forwards its log lines and task reports. The getters copy a
 * hook under hooksMutex_, and the copy is used after the lock is released, so a hook may run long
 * or replace itself without holding the mutex. serviceIsEnabled turns the asynchronous check into
 * a blocking call: the check runs on the global queue while the caller waits on a semaphore in a
 * shared EnablementAnswer. The completion, an exception and the time-out all compete through
 * offer(), and the first one wins.
 */
#include "Evrander/CumulexNativeService.h"

#include "Platform/Dispatch/DispatchQueue.h"
#include "Platform/Dispatch/DispatchSemaphore.h"
#include "Platform/Foundation/Error.h"
#include "Platform/Foundation/JSON.h"

#include <atomic>
#include <chrono>

namespace evrander {

namespace {

using platform::dispatch::DispatchQueue;
using platform::dispatch::DispatchSemaphore;
using platform::dispatch::DispatchWaitResult;
using platform::dispatch::Duration;

// Held as a tick count in an atomic, so it needs no mutex; a change applies to checks that start
// waiting afterwards.
std::atomic<Duration::rep> enablementTimeoutTicks{
    std::chrono::duration_cast<Duration>(std::chrono::seconds(30)).count()};

// The first answer of a host function; later answers are ignored.
struct EnablementAnswer {
    std::mutex mutex;
    std::optional<EnablementCheckResult> result;
    DispatchSemaphore answered{0};

    // Stores `result` unless an answer is already there. Returns whether it was stored.
    bool offer(EnablementCheckResult offered) {
        {
            std::lock_guard guard(mutex);
            if (result) return false;
            result = std::move(offered);
        }
        // Signalled after the lock is released, so the woken caller does not run into a mutex
        // still held here. Since only the stored answer signals, the count rises at most once.
        answered.signal();
        return true;
    }
};

}  // namespace

EnablementCheck CumulexNativeService::enablementCheck() const {
    std::lock_guard guard(hooksMutex_);
    return enablementCheck_;
}

void CumulexNativeService::setEnablementCheck(EnablementCheck check) {
    std::lock_guard guard(hooksMutex_);
    enablementCheck_ = std::move(check);
}

PermissionCheckFunction CumulexNativeService::permissionCheck() const {
    std::lock_guard guard(hooksMutex_);
    return permissionCheck_;
}

void CumulexNativeService::setPermissionCheck(PermissionCheckFunction check) {
    std::lock_guard guard(hooksMutex_);
    permissionCheck_ = std::move(check);
}

std::shared_ptr<CumulexLogger> CumulexNativeService::loggerDelegate() const {
    std::lock_guard guard(hooksMutex_);
    return loggerDelegate_;
}

void CumulexNativeService::setLoggerDelegate(std::shared_ptr<CumulexLogger> logger) {
    std::lock_guard guard(hooksMutex_);
    loggerDelegate_ = std::move(logger);
}

EnablementCheckResult CumulexNativeService::serviceIsEnabled(
    const std::optional<platform::foundation::JSON>& context) const {
    auto check = enablementCheck();
    if (!check) return EnablementCheckResult::success();
    // Shared with the queued task and the completion, because a check may answer after the
    // time-out, when this call has already returned.
    auto answer = std::make_shared<EnablementAnswer>();
    DispatchQueue::global()->async([check, context, answer] {
        try {
            check(context, [answer](EnablementCheckResult result) { answer->offer(std::move(result)); });
        } catch (const std::exception& error) {
            answer->offer(EnablementCheckResult::failure(error));
        } catch (...) {
            answer->offer(
                EnablementCheckResult::failure(platform::foundation::GenericError("The enablement check failed.")));
        }
    });
    if (answer->answered.wait(enablementCheckTimeout()) == DispatchWaitResult::timedOut) {
        // An answer can arrive between the time-out and this offer. The offer is then refused and
        // the host's answer is returned; either way result is filled before it is dereferenced
        // below.
        answer->offer(EnablementCheckResult::failure(
            platform::foundation::GenericError("The enablement check did not answer in time.")));
    }
    std::lock_guard guard(answer->mutex);
    return *answer->result;
}

void CumulexNativeService::log(const std::string& taskName, const std::string& message, CumulexLogLevel level) const {
    // The local shared_ptr keeps the logger alive through the call even if another thread replaces
    // the delegate.
    if (auto logger = loggerDelegate()) logger->log(pluginId(), pluginVersion(), taskName, message, level);
}

void CumulexNativeService::cumulexTaskStarted(const std::string& taskName) const {
    if (auto logger = loggerDelegate()) logger->cumulexTaskStarted(pluginId(), pluginVersion(), taskName);
}

void CumulexNativeService::cumulexTaskEnded(const std::string& taskName,
                                            const std::optional<platform::foundation::JSON>& taskResults,
                                            const std::shared_ptr<const CumulexPluginFailure>& failure) const {
    if (auto logger = loggerDelegate()) {
        logger->cumulexTaskEnded(pluginId(), pluginVersion(), taskName, taskResults, failure);
    }
}

Duration CumulexNativeService::enablementCheckTimeout() { return Duration(enablementTimeoutTicks.load()); }

void CumulexNativeService::setEnablementCheckTimeout(Duration timeout) { enablementTimeoutTicks = timeout.count(); }

}  // namespace evrander
