#include "Zarneth/MonitoredGeofences.h"

#include "Platform/Foundation/JSON.h"

#include <iostream>

namespace zarneth {

namespace {

using platform::foundation::JSON;
using platform::security::KeyStore;

// Key store outcomes as the keychain's status codes, for the diagnostic lines.
constexpr int kStatusDuplicateItem = -25299;
constexpr int kStatusItemNotFound = -25300;
constexpr int kStatusUnavailable = -25291;

std::optional<std::string> encode(const Geofence& geofence) {
    try {
        return JSON(geofence).dump();
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

std::optional<Geofence> decode(const std::string& data) {
    auto json = platform::foundation::parseJSON(data, true);
    if (!json) return std::nullopt;
    try {
        return json->get<Geofence>();
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

}  // namespace

MonitoredGeofences& MonitoredGeofences::shared() {
    // Never destroyed: the geofencing core reads it on its own queue, also while the process exits.
    static auto* store = new MonitoredGeofences([]() -> KeyStore& { return KeyStore::standard(); });
    return *store;
}

std::map<std::string, Geofence> MonitoredGeofences::getAll() const {
    std::map<std::string, Geofence> geofences;
    try {
        for (const auto& [account, data] : keyStore_().items(kServer)) {
            if (auto geofence = decode(data)) geofences[account] = *geofence;
        }
    } catch (const std::exception&) {
        return {};
    }
    return geofences;
}

std::optional<Geofence> MonitoredGeofences::getById(const std::string& id) const {
    try {
        auto data = keyStore_().item(kServer, id);
        if (!data) return std::nullopt;
        return decode(*data);
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

bool MonitoredGeofences::add(const Geofence& geofence, const std::string& id) {
    if (id.empty()) return false;
    return getById(id) ? update(geofence, id) : save(geofence, id);
}

bool MonitoredGeofences::update(const Geofence& geofence, const std::string& id) {
    auto text = encode(geofence);
    if (!text) {
        std::cout << "Error updating geofence " << std::endl;
        return false;
    }
    int status = 0;
    try {
        if (keyStore_().item(kServer, id)) {
            keyStore_().setItem(*text, kServer, id);
        } else {
            status = kStatusItemNotFound;
        }
    } catch (const std::exception&) {
        status = kStatusUnavailable;
    }
    if (status != 0) std::cout << "Error updating geofence " << status << std::endl;
    return status == 0;
}

bool MonitoredGeofences::save(const Geofence& geofence, const std::string& id) {
    auto text = encode(geofence);
    if (!text) {
        std::cout << "Could not parse monitoredGeoFence JSON." << std::endl;
        return false;
    }
    int status = 0;
    try {
        if (keyStore_().item(kServer, id)) {
            status = kStatusDuplicateItem;
        } else {
            keyStore_().setItem(*text, kServer, id);
        }
    } catch (const std::exception&) {
        status = kStatusUnavailable;
    }
    if (status != 0) std::cout << "Error saving monitored geofence: " << status << std::endl;
    return status == 0;
}

bool MonitoredGeofences::removeAll() {
    if (getAll().empty()) return true;
    try {
        keyStore_().removeAllItems(kServer);
        return true;
    } catch (const std::exception&) {
        std::cout << "Error removing all monitored geofences: " << kStatusUnavailable << std::endl;
        return false;
    }
}

bool MonitoredGeofences::removeById(const std::string& id) {
    if (!getById(id)) return true;
    try {
        if (keyStore_().removeItem(kServer, id)) return true;
        std::cout << "Error removing monitored geofence by ID(" << id << ") for: " << kStatusItemNotFound << std::endl;
    } catch (const std::exception&) {
        std::cout << "Error removing monitored geofence by ID(" << id << ") for: " << kStatusUnavailable << std::endl;
    }
    return false;
}

}  // namespace zarneth
