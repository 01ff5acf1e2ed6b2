// The geofences the core monitors, kept in the key store (the keychain's stand-in) so that they
// survive restarts: one item per geofence id under the service "MonitoredGeofenceServer", its data the
// geofence's JSON text.
//
// Failures are written as one diagnostic line to standard output; the writing operations also return
// whether they succeeded, so that a geofence that could not be stored is not reported as monitored.
//
// Thread safety: every operation is one or two key store calls and may be called from any thread; a
// read followed by a write (add, removeById, removeAll) is not atomic.
#pragma once

#include "Platform/Security/KeyStore.h"
#include "Zarneth/Export.h"
#include "Zarneth/Geofence.h"

#include <functional>
#include <map>
#include <optional>
#include <string>

namespace zarneth {

class ZARNETH_EXPORT MonitoredGeofences {
public:
    static constexpr const char* kServer = "MonitoredGeofenceServer";

    // The process-wide store, over the standard key store (looked up on every call, so that it follows
    // the application-data root).
    static MonitoredGeofences& shared();

    MonitoredGeofences(const MonitoredGeofences&) = delete;
    MonitoredGeofences& operator=(const MonitoredGeofences&) = delete;

    // Every readable geofence by id; items that are not a geofence's JSON are left out. Empty when the
    // store cannot be read.
    std::map<std::string, Geofence> getAll() const;
    // The geofence stored under `id`; nothing when there is none or it cannot be read.
    std::optional<Geofence> getById(const std::string& id) const;
    // Updates the geofence under `id` when there is one, else saves it. Returns false (storing nothing)
    // for an empty id or when the write failed.
    bool add(const Geofence& geofence, const std::string& id);
    // Replaces the data of the existing item `id`. Returns whether it did.
    bool update(const Geofence& geofence, const std::string& id);
    // Adds a new item `id`; fails, changing nothing, when one exists already.
    bool save(const Geofence& geofence, const std::string& id);
    // Removes every stored geofence, and nothing of other services. Returns false when the delete failed.
    bool removeAll();
    // Removes the geofence `id`, if stored. Returns false when the delete failed.
    bool removeById(const std::string& id);

private:
    explicit MonitoredGeofences(std::function<platform::security::KeyStore&()> keyStore)
        : keyStore_(std::move(keyStore)) {}

    std::function<platform::security::KeyStore&()> keyStore_;
};

}  // namespace zarneth
