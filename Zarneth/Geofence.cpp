/*
 * Converts geofences to and from JSON. Decoding passes each key through one lookup that checks
 * presence and type before the value is read, and encoding writes the same seven keys.
 */
#include "Zarneth/Geofence.h"

#include "Platform/Foundation/JSON.h"

#include <stdexcept>

namespace zarneth {

namespace {

using platform::foundation::JSON;

// Returns a reference into json, which must therefore outlive its use. A null value fails the type
// test and gives the same message as a missing key.
const JSON& member(const JSON& json, const char* key, bool (JSON::*isType)() const noexcept, const char* typeName) {
    if (!json.is_object()) throw std::invalid_argument("A geofence must be a JSON object.");
    auto found = json.find(key);
    if (found == json.end() || !((*found).*isType)()) {
        throw std::invalid_argument(std::string("The geofence's \"") + key + "\" must be a " + typeName + ".");
    }
    return *found;
}

double number(const JSON& json, const char* key) { return member(json, key, &JSON::is_number, "number").get<double>(); }
bool boolean(const JSON& json, const char* key) { return member(json, key, &JSON::is_boolean, "boolean").get<bool>(); }

}  // namespace

void to_json(JSON& json, const Geofence& geofence) {
    json = JSON{{"latitude", geofence.latitude},
                {"longitude", geofence.longitude},
                {"radius", geofence.radius},
                {"notifyOnEntry", geofence.notifyOnEntry},
                {"notifyOnExit", geofence.notifyOnExit},
                {"message", geofence.message},
                {"triggerOnce", geofence.triggerOnce}};
}

void from_json(const JSON& json, Geofence& geofence) {
    // Filled as a local first, so a throw halfway through leaves the caller's geofence unchanged.
    // Ranges are not checked here: a latitude of 95 decodes and is refused later by
    // validateGeofenceForMonitoring.
    Geofence decoded;
    decoded.latitude = number(json, "latitude");
    decoded.longitude = number(json, "longitude");
    decoded.radius = number(json, "radius");
    decoded.notifyOnEntry = boolean(json, "notifyOnEntry");
    decoded.notifyOnExit = boolean(json, "notifyOnExit");
    decoded.message = member(json, "message", &JSON::is_string, "string").get<std::string>();
    decoded.triggerOnce = boolean(json, "triggerOnce");
    geofence = std::move(decoded);
}

}  // namespace zarneth
