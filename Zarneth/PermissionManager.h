// The geofencing core's view of the location authorisation: the last status the location manager
// reported, the verdict it gives, and the callbacks waiting for the user's answer.
//
// Thread safety: none; the core uses it on its own queue only.
#pragma once

#include "Platform/Location/AuthorizationStatus.h"
#include "Zarneth/Export.h"
#include "Zarneth/GeofencingServiceFailure.h"

#include <functional>
#include <variant>
#include <vector>

namespace zarneth {

class ZARNETH_EXPORT PermissionManager {
public:
    using Callback = std::function<void(platform::location::AuthorizationStatus)>;

    PermissionManager() = default;
    PermissionManager(const PermissionManager&) = delete;
    PermissionManager& operator=(const PermissionManager&) = delete;

    platform::location::AuthorizationStatus authorizationStatus() const { return authorizationStatus_; }

    // Stores `status`; when it differs from the stored one, calls every waiting callback once, in
    // registration order, and forgets them all (also those registered meanwhile).
    void setPermission(platform::location::AuthorizationStatus status);
    // Adds a callback for the next change; nothing is called now.
    void watchPermissions(Callback callback);
    // true when granted (always, when in use); false when not determined yet; the failure when
    // restricted (or an unknown status) or denied.
    std::variant<bool, GeofencingServiceFailure> checkPermission() const;

private:
    void permissionChanged(platform::location::AuthorizationStatus status);

    platform::location::AuthorizationStatus authorizationStatus_ =
        platform::location::AuthorizationStatus::notDetermined;
    std::vector<Callback> callbacks_;
};

}  // namespace zarneth
