/*
 * Reads permission statuses and, when some are not granted, runs a prompt and reads them again.
 * checkPermissions puts the prompt on the global queue and blocks its caller on a semaphore that
 * the completion signals. The completion carries no answer, so the outcome comes only from the
 * second read, which also covers a prompt that threw or timed out.
 */
#include "Evrander/CumulexPermissionCheck.h"

#include "Evrander/CumulexNativeService.h"
#include "Evrander/DeviceAuthorization.h"
#include "Platform/Dispatch/DispatchQueue.h"
#include "Platform/Dispatch/DispatchSemaphore.h"
#include "Platform/Dispatch/OnceCallback.h"

#include <atomic>
#include <chrono>
#include <memory>

namespace evrander {

namespace {

using platform::dispatch::Duration;

std::atomic<Duration::rep> promptTimeoutTicks{std::chrono::duration_cast<Duration>(std::chrono::minutes(5)).count()};

bool isGranted(PermissionType type, int status) {
    if (status == 3) return true;
    // Status 4 depends on the type: location at 4 passes, camera at 4 does not.
    return status == 4 && (type == PermissionType::location || type == PermissionType::photoLibrary);
}

}  // namespace

std::string rawValue(PermissionType type) {
    switch (type) {
        case PermissionType::calendarEvents: return "calendarEvents";
        case PermissionType::camera: return "camera";
        case PermissionType::contacts: return "contacts";
        case PermissionType::location: return "location";
        case PermissionType::photoLibrary: return "photoLibrary";
    }
    return "";
}

std::optional<PermissionType> permissionTypeFromRawValue(const std::string& text) {
    // A new type must be added to this list as well as to rawValue, or its name will not be found
    // here.
    for (auto type : {PermissionType::calendarEvents, PermissionType::camera, PermissionType::contacts,
                      PermissionType::location, PermissionType::photoLibrary}) {
        if (rawValue(type) == text) return type;
    }
    return std::nullopt;
}

bool PermissionCheckResult::areAllPermissionsGranted() const {
    for (const auto& [type, status] : permissionStatus_) {
        if (!isGranted(type, status)) return false;
    }
    return true;
}

std::map<PermissionType, int> CumulexNativeService::getPermissionStatus(
    const std::vector<PermissionType>& permissions) {
    std::map<PermissionType, int> statuses;
    for (auto type : permissions) statuses[type] = DeviceAuthorization::status(type);
    return statuses;
}

PermissionCheckResult CumulexNativeService::checkPermissions(const std::vector<PermissionType>& permissions,
                                                             const std::optional<std::string>& rationaleText,
                                                             PermissionCheckFunction defaultPermCheckFunction,
                                                             PermissionCheckFunction hostAppPermCheckFunction,
                                                             const AuthStatusCheckFunction& authStatusCheckFunction) {
    PermissionCheckResult before(authStatusCheckFunction(permissions));
    // An empty status map counts as granted, so it returns here without a prompt.
    if (before.areAllPermissionsGranted()) return before;

    // Signalled by the first call of the prompt's completion only; the prompt may call it again.
    auto done = std::make_shared<platform::dispatch::DispatchSemaphore>(0);
    auto prompt = hostAppPermCheckFunction ? std::move(hostAppPermCheckFunction) : std::move(defaultPermCheckFunction);
    // Captures copies, since a prompt that outlasts the time-out still uses them after this call
    // has returned. authStatusCheckFunction is a reference and stays out of the task; both reads
    // run on the caller's thread.
    platform::dispatch::DispatchQueue::global()->async([prompt, permissions, rationaleText, done] {
        auto completion = platform::dispatch::OnceCallback<void()>([done] { done->signal(); },
                                                                   platform::dispatch::RepeatPolicy::tolerate)
                              .share();
        // Without any prompt the completion runs at once, so the caller does not wait for the full
        // time-out.
        if (!prompt) return completion();
        try {
            prompt(permissions, rationaleText, completion);
        } catch (...) {
            // A prompt may have completed before it threw; the repeated call is tolerated.
            completion();
        }
    });
    done->wait(permissionPromptTimeout());
    return PermissionCheckResult(authStatusCheckFunction(permissions));
}

Duration CumulexNativeService::permissionPromptTimeout() { return Duration(promptTimeoutTicks.load()); }

void CumulexNativeService::setPermissionPromptTimeout(Duration timeout) { promptTimeoutTicks = timeout.count(); }

}  // namespace evrander
