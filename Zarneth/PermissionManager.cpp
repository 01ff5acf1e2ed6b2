#include "Zarneth/PermissionManager.h"

namespace zarneth {

using platform::location::AuthorizationStatus;

void PermissionManager::setPermission(AuthorizationStatus status) {
    const bool changed = status != authorizationStatus_;
    authorizationStatus_ = status;
    if (changed) permissionChanged(status);
}

void PermissionManager::watchPermissions(Callback callback) { callbacks_.push_back(std::move(callback)); }

std::variant<bool, GeofencingServiceFailure> PermissionManager::checkPermission() const {
    switch (authorizationStatus_) {
        case AuthorizationStatus::notDetermined: return false;
        case AuthorizationStatus::denied: return GeofencingServiceFailure::userDeniedPermission();
        case AuthorizationStatus::authorizedAlways:
        case AuthorizationStatus::authorizedWhenInUse: return true;
        case AuthorizationStatus::restricted: break;
    }
    return GeofencingServiceFailure::userDisabledPermission();
}

void PermissionManager::permissionChanged(AuthorizationStatus status) {
    auto waiting = std::move(callbacks_);
    callbacks_.clear();
    for (const auto& callback : waiting) callback(status);
    callbacks_.clear();
}

}  // namespace zarneth
