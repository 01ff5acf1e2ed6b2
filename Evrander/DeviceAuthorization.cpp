/*
 * Reads and changes permission statuses held in two places. Location goes straight to the standard
 * location service and never enters the map; the other types live in one process-wide map guarded
 * by statusMutex.
 */
#include "Evrander/DeviceAuthorization.h"

#include "Platform/Location/LocationService.h"

#include <mutex>

namespace evrander {

namespace {

std::mutex statusMutex;
// Never destroyed: plugins ask on any thread, also while the process exits.
std::map<PermissionType, int>& statuses() {
    static auto* values = new std::map<PermissionType, int>();
    return *values;
}

}  // namespace

int DeviceAuthorization::status(PermissionType type) {
    if (type == PermissionType::location) {
        return static_cast<int>(platform::location::LocationService::standard()->authorizationStatus());
    }
    std::lock_guard guard(statusMutex);
    auto found = statuses().find(type);
    // The lookup uses find so that asking about an unset type adds no entry; the lock also covers
    // reading the found value.
    return found == statuses().end() ? 0 : found->second;
}

void DeviceAuthorization::setStatus(PermissionType type, int status) {
    if (type == PermissionType::location) {
        platform::location::LocationService::standard()->setAuthorizationStatus(
            static_cast<platform::location::AuthorizationStatus>(status));
        return;
    }
    std::lock_guard guard(statusMutex);
    statuses()[type] = status;
}

}  // namespace evrander
