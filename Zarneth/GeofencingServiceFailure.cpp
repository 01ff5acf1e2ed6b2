/*
 * Builds geofencing failures and converts them between codes, text and JSON. Factories pair a code
 * with a message, which is localised for the fixed situations and passed through for free text.
 * The message about the maximum is filled by a small formatter that refuses unexpected directives,
 * so a faulty translation leads back to the built-in English text. Decoding from JSON checks the
 * whole shape before it changes the target.
 */
#include "Zarneth/GeofencingServiceFailure.h"

#include "Platform/Foundation/JSON.h"
#include "Zarneth/Localization.h"

#include <array>
#include <stdexcept>

namespace zarneth {

namespace {

using platform::foundation::JSON;

// Serves both as the key for the translation and as the fallback text, so it must keep exactly the
// directives that fillIntegerPlaceholders accepts.
constexpr const char* kMaxFormat = "Can't monitor more than %d geofences. There are currently %d geofences.";

}  // namespace

std::string rawValue(GeofencingServiceFailureCode code) {
    switch (code) {
        case GeofencingServiceFailureCode::LOCATION_SERVICE_DISABLED: return "LOCATION_SERVICE_DISABLED";
        case GeofencingServiceFailureCode::USER_DENIED_PERMISSION: return "USER_DENIED_PERMISSION";
        case GeofencingServiceFailureCode::USER_DISABLED_PERMISSION: return "USER_DISABLED_PERMISSION";
        case GeofencingServiceFailureCode::UNAVAILABLE_ON_HARDWARE: return "UNAVAILABLE_ON_HARDWARE";
        case GeofencingServiceFailureCode::MAX_GEOFENCE_MONITORED_REACHED: return "MAX_GEOFENCE_MONITORED_REACHED";
        case GeofencingServiceFailureCode::INVALID_LATITUDE: return "INVALID_LATITUDE";
        case GeofencingServiceFailureCode::INVALID_LONGITUDE: return "INVALID_LONGITUDE";
        case GeofencingServiceFailureCode::SERVICE_NOT_ENABLED: return "SERVICE_NOT_ENABLED";
        case GeofencingServiceFailureCode::UNKNOWN_REASON: return "UNKNOWN_REASON";
    }
    // Reached only by a value outside the enumeration, for instance one cast from an integer.
    return "";
}

std::optional<GeofencingServiceFailureCode> geofencingServiceFailureCodeFromRawValue(const std::string& text) {
    // Walks the codes by number and compares their raw values, so the enumerators must stay
    // consecutive from 0 with UNKNOWN_REASON last; a code added after it would not be found. The
    // comparison is case-sensitive, and empty text matches no code.
    for (int i = 0; i <= static_cast<int>(GeofencingServiceFailureCode::UNKNOWN_REASON); ++i) {
        auto code = static_cast<GeofencingServiceFailureCode>(i);
        if (rawValue(code) == text) return code;
    }
    return std::nullopt;
}

const GeofencingServiceFailure& GeofencingServiceFailure::userDeniedPermission() {
    // Built on the first call, and the language initialises such a static once even when threads
    // race. The message therefore keeps the language in effect at that first call. The other fixed
    // failures below work the same way.
    static const GeofencingServiceFailure failure(GeofencingServiceFailureCode::USER_DENIED_PERMISSION,
                                                  localized("Permissions denied by the user."));
    return failure;
}

const GeofencingServiceFailure& GeofencingServiceFailure::userDisabledPermission() {
    static const GeofencingServiceFailure failure(GeofencingServiceFailureCode::USER_DISABLED_PERMISSION,
                                                  localized("LocationService is disabled."));
    return failure;
}

const GeofencingServiceFailure& GeofencingServiceFailure::unavailableOnHardware() {
    static const GeofencingServiceFailure failure(GeofencingServiceFailureCode::UNAVAILABLE_ON_HARDWARE,
                                                  localized("Geofence monitoring is not available on this hardware."));
    return failure;
}

const GeofencingServiceFailure& GeofencingServiceFailure::invalidLatitude() {
    static const GeofencingServiceFailure failure(GeofencingServiceFailureCode::INVALID_LATITUDE,
                                                  localized("Valid latitude is in the range of -90 to 90."));
    return failure;
}

const GeofencingServiceFailure& GeofencingServiceFailure::invalidLongitude() {
    static const GeofencingServiceFailure failure(GeofencingServiceFailureCode::INVALID_LONGITUDE,
                                                  localized("Valid longitude is in the range of -180 to 180."));
    return failure;
}

GeofencingServiceFailure GeofencingServiceFailure::maxGeofenceMonitoredReached(std::int64_t maxCount,
                                                                               std::int64_t count) {
    auto message = fillIntegerPlaceholders(localized(kMaxFormat), maxCount, count);
    // A translation with an unsupported directive or a third "%d" gives nothing, and the English
    // format is used instead. That format has exactly two "%d", so the dereference below has a
    // value. With 20 and 20 it reads "Can't monitor more than 20 geofences. There are currently 20
    // geofences."
    if (!message) message = fillIntegerPlaceholders(kMaxFormat, maxCount, count);
    return GeofencingServiceFailure(GeofencingServiceFailureCode::MAX_GEOFENCE_MONITORED_REACHED, *message);
}

GeofencingServiceFailure GeofencingServiceFailure::serviceNotEnabled(
    const std::optional<evrander::ServiceAccessError>& error) {
    if (!error)
        return GeofencingServiceFailure(GeofencingServiceFailureCode::SERVICE_NOT_ENABLED,
                                        localized("Service is not enabled."));
    // The text is put together from the error as it stands and is not passed through the
    // localisation here.
    return GeofencingServiceFailure(GeofencingServiceFailureCode::SERVICE_NOT_ENABLED,
                                    evrander::errorKindName(error->kind()) + " - " + error->description());
}

GeofencingServiceFailure GeofencingServiceFailure::unknownReason(std::string message) {
    return GeofencingServiceFailure(GeofencingServiceFailureCode::UNKNOWN_REASON, std::move(message));
}

std::optional<std::string> fillIntegerPlaceholders(const std::string& format, std::int64_t first, std::int64_t second) {
    const std::array<std::string, 2> values = {std::to_string(first), std::to_string(second)};
    std::string text;
    // Counts only plain "%d" directives; the numbered forms pick their value directly and leave it
    // unchanged. With the values 20 and 5, "%d of %d" gives "20 of 5" and "%2$d of %1$d" gives "5
    // of 20".
    std::size_t nextSequential = 0;
    for (std::size_t i = 0; i < format.size(); ++i) {
        if (format[i] != '%') {
            text += format[i];
            continue;
        }
        // For a "%" at the very end the rest is empty, matches none of the forms and the whole
        // format is refused.
        auto rest = std::string_view(format).substr(i + 1);
        if (rest.starts_with("%")) {
            text += '%';
            // Skips the character after the "%"; the loop's own increment steps past the "%"
            // itself.
            i += 1;
        } else if (rest.starts_with("d")) {
            // A third "%d" has no value left. Using fewer than two placeholders is accepted, and
            // the unused value is simply left out.
            if (nextSequential >= values.size()) return std::nullopt;
            text += values[nextSequential++];
            i += 1;
        } else if (rest.starts_with("1$d") || rest.starts_with("2$d")) {
            text += values[rest[0] == '1' ? 0 : 1];
            // Skips the digit, the "$" and the "d", for instance "2$d", so copying resumes right
            // after the directive.
            i += 3;
        } else {
            return std::nullopt;
        }
    }
    return text;
}

void to_json(JSON& json, const GeofencingServiceFailure& failure) { json = failure.toJSON(); }

void from_json(const JSON& json, GeofencingServiceFailure& failure) {
    auto code = json.is_object() ? json.find("code") : json.end();
    auto message = json.is_object() ? json.find("message") : json.end();
    // The object test comes first and short-circuits, so the iterators are dereferenced only when
    // they point at an entry.
    if (!json.is_object() || code == json.end() || !code->is_string() || message == json.end() ||
        !message->is_string()) {
        throw std::invalid_argument("A failure needs the strings \"code\" and \"message\".");
    }
    // Both fields are checked before either is set, so input refused above leaves the target
    // unchanged. The code may be any string; it is not compared with the known codes.
    failure.setCode(code->get<std::string>());
    failure.setMessage(message->get<std::string>());
}

}  // namespace zarneth
