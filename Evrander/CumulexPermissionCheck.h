// The device capabilities a bridge plugin may need the user's permission for, the result of a
// permission check, and the function types that checkPermissions (CumulexNativeService) takes.
//
// Thread safety: values; immutable.
#pragma once

#include "Evrander/Export.h"

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace evrander {

enum class PermissionType { calendarEvents, camera, contacts, location, photoLibrary };

// "calendarEvents", "camera", "contacts", "location" or "photoLibrary".
EVRANDER_EXPORT std::string rawValue(PermissionType type);
// The type whose raw value is `text`; nothing for any other text.
EVRANDER_EXPORT std::optional<PermissionType> permissionTypeFromRawValue(const std::string& text);

class EVRANDER_EXPORT PermissionCheckResult {
public:
    // The platform's raw authorisation status per capability.
    explicit PermissionCheckResult(std::map<PermissionType, int> permissionStatus)
        : permissionStatus_(std::move(permissionStatus)) {}

    const std::map<PermissionType, int>& permissionStatus() const { return permissionStatus_; }

    // True when every status is a granted one: 3 for every capability, and also 4 (when in use,
    // limited) for location and photo library. True for an empty map.
    bool areAllPermissionsGranted() const;

private:
    std::map<PermissionType, int> permissionStatus_;
};

// A permission prompt: asks the user for `permissions`, showing the rationale when there is one, and
// calls the completion once, from any thread, when the user has answered or dismissed it.
using PermissionCheckFunction =
    std::function<void(const std::vector<PermissionType>& permissions, const std::optional<std::string>& rationaleText,
                       std::function<void()> completion)>;

// Reads the current statuses of `permissions` without asking anything.
using AuthStatusCheckFunction = std::function<std::map<PermissionType, int>(const std::vector<PermissionType>&)>;

}  // namespace evrander
