// The failure every geofencing operation reports to web content: {"code", "message"}, the message
// localised. The factories below make the failures of each situation.
//
// Thread safety: a value type.
#pragma once

#include "Evrander/CumulexPluginFailure.h"
#include "Evrander/ServiceAccessError.h"
#include "Platform/Foundation/JSONFwd.h"
#include "Zarneth/Export.h"
#include "Zarneth/GeofencingServiceFailureCode.h"

#include <cstdint>
#include <optional>
#include <string>

namespace zarneth {

class ZARNETH_EXPORT GeofencingServiceFailure : public evrander::CumulexPluginFailure {
public:
    // An empty code and message, for decoding.
    GeofencingServiceFailure() = default;
    GeofencingServiceFailure(GeofencingServiceFailureCode code, std::string message)
        : code_(rawValue(code)), message_(std::move(message)) {}

    // Fixed failures, made once per process with the text localised then.
    static const GeofencingServiceFailure& userDeniedPermission();
    static const GeofencingServiceFailure& userDisabledPermission();
    static const GeofencingServiceFailure& unavailableOnHardware();
    static const GeofencingServiceFailure& invalidLatitude();
    static const GeofencingServiceFailure& invalidLongitude();

    // "Can't monitor more than <maxCount> geofences. There are currently <count> geofences.", localised.
    static GeofencingServiceFailure maxGeofenceMonitoredReached(std::int64_t maxCount, std::int64_t count);
    // Without an error: "Service is not enabled." (localised); with one: its kind's name, " - " and its
    // description.
    static GeofencingServiceFailure serviceNotEnabled(const std::optional<evrander::ServiceAccessError>& error);
    // `message` unchanged.
    static GeofencingServiceFailure unknownReason(std::string message);

    std::string code() const override { return code_; }
    std::string message() const override { return message_; }
    void setCode(std::string code) { code_ = std::move(code); }
    void setMessage(std::string message) { message_ = std::move(message); }

    bool operator==(const GeofencingServiceFailure& other) const {
        return code_ == other.code_ && message_ == other.message_;
    }

private:
    std::string code_;
    std::string message_;
};

// Fills `format` with `first` and `second` in place of its two integer placeholders ("%d", or "%1$d"
// and "%2$d" in either order; "%%" stands for "%"). Nothing when the format has any other directive or
// a placeholder beyond the second.
ZARNETH_EXPORT std::optional<std::string> fillIntegerPlaceholders(const std::string& format, std::int64_t first,
                                                                  std::int64_t second);

ZARNETH_EXPORT void to_json(platform::foundation::JSON& json, const GeofencingServiceFailure& failure);
// Both keys are required strings; throws std::invalid_argument otherwise.
ZARNETH_EXPORT void from_json(const platform::foundation::JSON& json, GeofencingServiceFailure& failure);

}  // namespace zarneth
