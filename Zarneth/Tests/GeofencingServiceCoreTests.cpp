#include "Zarneth/Tests/GeofencingFixture.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace zarneth::testing {
namespace {

using platform::location::AuthorizationStatus;
using platform::location::Region;
using platform::notifications::UserNotificationCenter;

// What the start callbacks received, as "id:<id>" or "<CODE>: <message>".
struct StartResults {
    GeofencingServiceCore::StartCallback callback() {
        return [this](std::optional<std::string> id, std::optional<GeofencingServiceFailure> failure) {
            EXPECT_NE(id.has_value(), failure.has_value());
            values.push_back(id ? "id:" + *id : failure->code() + ": " + failure->message());
        };
    }
    std::vector<std::string> values;
};

class GeofencingServiceCoreTest : public GeofencingFixture {
protected:
    void SetUp() override {
        GeofencingFixture::SetUp();
        makeCore();
        settle();
    }

    std::string startGranted(const Geofence& geofence = makeGeofence()) {
        StartResults results;
        core->startMonitoringGeofence(geofence, results.callback());
        settle();
        EXPECT_EQ(results.values.size(), 1u);
        EXPECT_EQ(results.values[0].rfind("id:", 0), 0u) << results.values[0];
        return results.values.empty() ? "" : results.values[0].substr(3);
    }

    std::vector<std::string> list() {
        std::vector<std::string> ids;
        core->getMonitoredGeofences([&](std::vector<std::string> found, auto failure) {
            EXPECT_FALSE(failure);
            ids = std::move(found);
        });
        settle();
        return ids;
    }

    StartResults results;
};

TEST_F(GeofencingServiceCoreTest, UnavailableHardwareFailsEveryOperationWithoutAskingOrStoring) {
    hardwareAvailable = false;
    core->startMonitoringGeofence(makeGeofence(), results.callback());
    std::vector<std::string> failures;
    core->stopMonitoringGeofence("X", [&](auto failure) { failures.push_back(failure ? failure->code() : "none"); });
    core->stopMonitoringAllGeofences([&](auto failure) { failures.push_back(failure ? failure->code() : "none"); });
    core->getMonitoredGeofences([&](auto ids, auto failure) {
        EXPECT_TRUE(ids.empty());
        failures.push_back(failure ? failure->code() : "none");
    });
    settle();
    EXPECT_EQ(results.values, std::vector<std::string>{
                                  "UNAVAILABLE_ON_HARDWARE: Geofence monitoring is not available on this hardware."});
    EXPECT_EQ(failures, std::vector<std::string>(3, "UNAVAILABLE_ON_HARDWARE"));
    EXPECT_EQ(service->promptCount(), 0u);
    EXPECT_TRUE(MonitoredGeofences::shared().getAll().empty());
}

TEST_F(GeofencingServiceCoreTest, UndeterminedPermissionAsksTheHostAndStartsEveryWaitingRequestOnAnswer) {
    std::vector<std::vector<evrander::PermissionType>> asked;
    core->setHostAppPermCheckFunction([&](const auto& types, const auto& rationale, auto) {
        EXPECT_FALSE(rationale);
        asked.push_back(types);
    });
    core->startMonitoringGeofence(makeGeofence(), results.callback());
    core->startMonitoringGeofence(makeGeofence(10, 10), results.callback());
    settle();
    EXPECT_EQ(asked, std::vector<std::vector<evrander::PermissionType>>(2, {evrander::PermissionType::location}));
    EXPECT_EQ(service->promptCount(), 0u);
    EXPECT_TRUE(results.values.empty());

    grant();
    ASSERT_EQ(results.values.size(), 2u);
    EXPECT_EQ(service->monitoredRegions().size(), 2u);
}

TEST_F(GeofencingServiceCoreTest, WithoutHostFunctionThePlatformPromptDecides) {
    core->startMonitoringGeofence(makeGeofence(), results.callback());
    settle();
    EXPECT_TRUE(service->isPromptPending());
    service->answerPrompt(AuthorizationStatus::denied);
    settle();
    EXPECT_EQ(results.values, std::vector<std::string>{"USER_DENIED_PERMISSION: Permissions denied by the user."});

    grant(AuthorizationStatus::restricted);
    core->startMonitoringGeofence(makeGeofence(), results.callback());
    settle();
    EXPECT_EQ(results.values.back(), "USER_DISABLED_PERMISSION: LocationService is disabled.");
}

TEST_F(GeofencingServiceCoreTest, ConfirmedStartUsesOneIdForRegionStoreAndList) {
    grant();
    auto id = startGranted(makeGeofence(1, 2));
    ASSERT_EQ(id.size(), 36u);
    auto regions = service->monitoredRegions();
    ASSERT_EQ(regions.size(), 1u);
    EXPECT_EQ(regions[0], Region::circular(1, 2, 200, id));
    EXPECT_EQ(MonitoredGeofences::shared().getById(id), makeGeofence(1, 2));
    EXPECT_EQ(list(), std::vector<std::string>{id});
    EXPECT_EQ(core->inflightGeofenceRequestCount(), 0u);
}

TEST_F(GeofencingServiceCoreTest, RefusalReportsUnknownReasonOrTheMaximumAndForgetsTheGeofence) {
    grant();
    auto invalid = makeGeofence();
    invalid.radius = 0;
    core->startMonitoringGeofence(invalid, results.callback());
    settle();
    EXPECT_EQ(results.values, std::vector<std::string>{
                                  "UNKNOWN_REASON: Unknown error: The region is not valid: its radius must be positive "
                                  "and finite."});
    EXPECT_TRUE(MonitoredGeofences::shared().getAll().empty());

    for (int i = 0; i < 20; ++i) startGranted();
    core->startMonitoringGeofence(makeGeofence(), results.callback());
    settle();
    EXPECT_EQ(results.values.back(),
              "MAX_GEOFENCE_MONITORED_REACHED: Can't monitor more than 20 geofences. There are "
              "currently 20 geofences.");
    EXPECT_EQ(MonitoredGeofences::shared().getAll().size(), 20u);
}

TEST_F(GeofencingServiceCoreTest, StopDropsAPendingStartWithAFailureAndSucceedsForUnknownIds) {
    grant();
    std::optional<std::string> stopped;
    core->stopMonitoringGeofence("never started", [&](auto failure) { stopped = failure ? failure->code() : "ok"; });
    settle();
    EXPECT_EQ(stopped, "ok");

    core->startMonitoringGeofence(makeGeofence(), results.callback());
    core->queue()->sync([] {});  // started, the platform's confirmation still queued
    auto ids = MonitoredGeofences::shared().getAll();
    ASSERT_EQ(ids.size(), 1u);
    const std::string id = ids.begin()->first;
    core->stopMonitoringGeofence(id, [](auto failure) { EXPECT_FALSE(failure); });
    settle();
    EXPECT_EQ(results.values, std::vector<std::string>{"UNKNOWN_REASON: Monitoring of geofence " + id +
                                                       " was stopped before it started."});
    EXPECT_TRUE(service->monitoredRegions().empty());
    EXPECT_TRUE(list().empty());
}

TEST_F(GeofencingServiceCoreTest, StopAllStopsOnlyThisPluginsRegionsAndCompletesPendingStarts) {
    grant();
    auto foreign = platform::location::LocationManager::make(service);
    foreign->startMonitoring(Region::circular(5, 5, 50, "foreign"));
    foreign->startMonitoring(Region::other("beacon"));
    startGranted();
    core->startMonitoringGeofence(makeGeofence(), results.callback());
    core->queue()->sync([] {});
    bool done = false;
    core->stopMonitoringAllGeofences([&](auto failure) { done = !failure; });
    settle();
    EXPECT_TRUE(done);
    ASSERT_EQ(results.values.size(), 1u);
    EXPECT_EQ(results.values[0].rfind("UNKNOWN_REASON: Monitoring of geofence ", 0), 0u);
    auto regions = service->monitoredRegions();
    ASSERT_EQ(regions.size(), 2u);
    EXPECT_EQ(regions[0].identifier, "beacon");
    EXPECT_EQ(regions[1].identifier, "foreign");
    EXPECT_TRUE(list().empty());
}

TEST_F(GeofencingServiceCoreTest, CrossingARegionSendsTheNotification) {
    grant();
    auto& center = UserNotificationCenter::current();
    center.setApplicationIconBadgeNumber(3);
    service->moveTo(48.1, 2.0);
    auto id = startGranted(makeGeofence(48.0, 2.0, false, "Arrived"));
    service->moveTo(48.0, 2.0);
    settle();
    service->moveTo(48.1, 2.0);
    settle();
    auto delivered = center.deliveredNotifications();
    ASSERT_EQ(delivered.size(), 2u);
    const auto& entry = delivered[0].content;
    EXPECT_EQ(entry.title, "Geofence region entered");
    EXPECT_EQ(entry.body, "Arrived");
    EXPECT_EQ(entry.userInfo, (std::map<std::string, std::string>{
                                  {"CumulexGeofenceId", id},
                                  {"CumulexGeofenceNotificationMode", "CumulexGeofenceNotificationModeEntry"},
                                  {"CumulexGeofenceAppTag", "TAG"}}));
    EXPECT_EQ(entry.badge, 4);
    EXPECT_EQ(entry.sound, platform::notifications::NotificationContent::Sound::defaultSound);
    EXPECT_EQ(entry.categoryIdentifier, "com.quorvane.cumulex.plugin.geofencingservice");
    EXPECT_EQ(delivered[1].content.title, "Geofence region exited");
    EXPECT_EQ(delivered[1].content.userInfo.at("CumulexGeofenceNotificationMode"),
              "CumulexGeofenceNotificationModeExit");
    EXPECT_EQ(delivered[1].content.badge, 5);
    EXPECT_NE(delivered[0].identifier, delivered[1].identifier);
}

TEST_F(GeofencingServiceCoreTest, TriggerOnceGeofenceIsCleanedUpEvenWithoutPermissionAndStillNotifies) {
    grant();
    service->moveTo(48.1, 2.0);
    startGranted(makeGeofence(48.0, 2.0, true, "Once"));
    grant(AuthorizationStatus::denied);
    service->moveTo(48.0, 2.0);
    settle();
    EXPECT_TRUE(service->monitoredRegions().empty());
    EXPECT_TRUE(MonitoredGeofences::shared().getAll().empty());
    auto delivered = UserNotificationCenter::current().deliveredNotifications();
    ASSERT_EQ(delivered.size(), 1u);
    EXPECT_EQ(delivered[0].content.body, "Once");
}

TEST_F(GeofencingServiceCoreTest, EventHandlerReplacesTheNotification) {
    std::vector<std::string> events;
    core.reset();
    makeCore([&](const std::string& id, const std::string& message, const std::string& mode, const std::string& tag) {
        events.push_back(id.substr(0, 0) + message + " " + mode + " " + tag);
    });
    grant();
    service->moveTo(48.1, 2.0);
    startGranted(makeGeofence(48.0, 2.0, false, "Hello"));
    service->moveTo(48.0, 2.0);
    settle();
    service->moveTo(48.1, 2.0);
    settle();
    EXPECT_EQ(events, (std::vector<std::string>{"Hello CumulexGeofenceNotificationModeEntry TAG",
                                                "Hello CumulexGeofenceNotificationModeExit TAG"}));
    EXPECT_TRUE(UserNotificationCenter::current().deliveredNotifications().empty());
}

TEST_F(GeofencingServiceCoreTest, EventsForUnknownRegionsAreIgnored) {
    grant();
    auto foreign = platform::location::LocationManager::make(service);
    service->moveTo(48.1, 2.0);
    foreign->startMonitoring(Region::circular(48.0, 2.0, 200, "foreign"));
    service->moveTo(48.0, 2.0);
    settle();
    EXPECT_TRUE(UserNotificationCenter::current().deliveredNotifications().empty());
}

}  // namespace
}  // namespace zarneth::testing
