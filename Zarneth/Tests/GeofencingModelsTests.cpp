#include "Platform/Foundation/JSON.h"
#include "Zarneth/Geofence.h"
#include "Zarneth/GeofencingServiceFailure.h"
#include "Zarneth/PermissionManager.h"
#include "Evrander/CumulexEnablementCheck.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace zarneth {
namespace {

using platform::foundation::JSON;
using platform::location::AuthorizationStatus;

const JSON kGeofenceJSON = JSON::parse(R"({"latitude": 48.5, "longitude": -2, "radius": 150, "notifyOnEntry": true,
                                          "notifyOnExit": false, "message": "Hi", "triggerOnce": true})");

TEST(GeofenceTest, DecodesAllSevenKeysAndRoundTrips) {
    auto withExtra = kGeofenceJSON;
    withExtra["extra"] = 1;
    auto geofence = withExtra.get<Geofence>();
    EXPECT_EQ(geofence, (Geofence{48.5, -2, 150, true, false, "Hi", true}));
    EXPECT_EQ(JSON(geofence).get<Geofence>(), geofence);
    EXPECT_FALSE(JSON(geofence).contains("extra"));
}

TEST(GeofenceTest, MissingNullOrMistypedKeysDoNotDecode) {
    const std::pair<const char*, JSON> changes[] = {
        {"triggerOnce", nullptr}, {"latitude", "48"}, {"notifyOnEntry", 1}, {"radius", true}, {"message", 5},
    };
    for (const auto& [key, value] : changes) {
        auto json = kGeofenceJSON;
        json[key] = value;
        EXPECT_THROW(json.get<Geofence>(), std::invalid_argument) << key;
        json.erase(key);
        EXPECT_THROW(json.get<Geofence>(), std::invalid_argument) << key;
    }
}

TEST(GeofencingServiceFailureTest, CodesAndFixedFailures) {
    EXPECT_EQ(geofencingServiceFailureCodeFromRawValue("UNKNOWN_REASON"), GeofencingServiceFailureCode::UNKNOWN_REASON);
    EXPECT_FALSE(geofencingServiceFailureCodeFromRawValue("unknown_reason"));
    EXPECT_EQ(GeofencingServiceFailure::invalidLongitude().errorDescription(),
              "Valid longitude is in the range of -180 to 180. [INVALID_LONGITUDE]");
    EXPECT_EQ(GeofencingServiceFailure::userDisabledPermission().message(), "LocationService is disabled.");
    EXPECT_EQ(GeofencingServiceFailure::unknownReason("").message(), "");
    EXPECT_EQ(GeofencingServiceFailure::unknownReason("x %d").code(), "UNKNOWN_REASON");
    EXPECT_EQ(JSON(GeofencingServiceFailure::invalidLatitude()),
              (JSON{{"code", "INVALID_LATITUDE"}, {"message", "Valid latitude is in the range of -90 to 90."}}));
    EXPECT_EQ(JSON::parse(R"({"code": "A", "message": "B"})").get<GeofencingServiceFailure>().message(), "B");
    EXPECT_THROW(JSON::parse(R"({"code": "A"})").get<GeofencingServiceFailure>(), std::invalid_argument);
}

TEST(GeofencingServiceFailureTest, ServiceNotEnabledNamesTheErrorKind) {
    EXPECT_EQ(GeofencingServiceFailure::serviceNotEnabled(std::nullopt).message(), "Service is not enabled.");
    EXPECT_EQ(
        GeofencingServiceFailure::serviceNotEnabled(evrander::EnablementCheckResult::failure("M").error()).message(),
        "pluginNotEnabled - M");
    auto unexpected = evrander::EnablementCheckResult::failure(std::runtime_error("X")).error();
    EXPECT_EQ(GeofencingServiceFailure::serviceNotEnabled(unexpected).message(), "unexpected - X");
    EXPECT_EQ(GeofencingServiceFailure::serviceNotEnabled(unexpected).code(), "SERVICE_NOT_ENABLED");
}

TEST(GeofencingServiceFailureTest, MaximumMessageIsFilledWithoutPrintf) {
    EXPECT_EQ(GeofencingServiceFailure::maxGeofenceMonitoredReached(20, 20).message(),
              "Can't monitor more than 20 geofences. There are currently 20 geofences.");
    EXPECT_EQ(GeofencingServiceFailure::maxGeofenceMonitoredReached(20, 5000000000).message(),
              "Can't monitor more than 20 geofences. There are currently 5000000000 geofences.");
    struct Case {
        const char* format;
        std::optional<std::string> expected;
    };
    const Case cases[] = {
        {"%d of %d", "1 of 2"},       {"%2$d then %1$d", "2 then 1"},
        {"100%% %d", "100% 1"},       {"%s and %d", std::nullopt},
        {"%d %d %d", std::nullopt},   {"%n", std::nullopt},
        {"trailing %", std::nullopt}, {"none", "none"},
    };
    for (const auto& test : cases) EXPECT_EQ(fillIntegerPlaceholders(test.format, 1, 2), test.expected) << test.format;
}

TEST(PermissionManagerTest, VerdictPerStatus) {
    PermissionManager manager;
    EXPECT_EQ(std::get<bool>(manager.checkPermission()), false);
    manager.setPermission(AuthorizationStatus::authorizedWhenInUse);
    EXPECT_EQ(std::get<bool>(manager.checkPermission()), true);
    manager.setPermission(AuthorizationStatus::authorizedAlways);
    EXPECT_EQ(std::get<bool>(manager.checkPermission()), true);
    manager.setPermission(AuthorizationStatus::restricted);
    EXPECT_EQ(std::get<GeofencingServiceFailure>(manager.checkPermission()).code(), "USER_DISABLED_PERMISSION");
    manager.setPermission(AuthorizationStatus::denied);
    EXPECT_EQ(std::get<GeofencingServiceFailure>(manager.checkPermission()).code(), "USER_DENIED_PERMISSION");
    manager.setPermission(static_cast<AuthorizationStatus>(7));
    EXPECT_EQ(std::get<GeofencingServiceFailure>(manager.checkPermission()).message(), "LocationService is disabled.");
}

TEST(PermissionManagerTest, WatchersRunOnceInOrderOnAChangeOnly) {
    PermissionManager manager;
    std::vector<std::string> calls;
    manager.watchPermissions([&](AuthorizationStatus status) {
        calls.push_back("first " + std::to_string(static_cast<int>(status)));
        manager.watchPermissions([&](AuthorizationStatus) { calls.push_back("registered meanwhile"); });
    });
    manager.watchPermissions([&](AuthorizationStatus) { calls.push_back("second"); });
    manager.setPermission(AuthorizationStatus::notDetermined);
    EXPECT_TRUE(calls.empty());
    manager.setPermission(AuthorizationStatus::authorizedWhenInUse);
    manager.setPermission(AuthorizationStatus::denied);
    EXPECT_EQ(calls, (std::vector<std::string>{"first 4", "second"}));
}

}  // namespace
}  // namespace zarneth
