// A geofencing test world: a fresh application-data root (so a fresh key store), an in-memory location
// service whose reports go through the main queue, notifications allowed, and a core over them.
// settle() runs queued work until the core, the main queue and the location reports are quiet.
#pragma once

#include "Platform/Dispatch/MainQueue.h"
#include "Platform/Foundation/ApplicationData.h"
#include "Platform/Location/LocationService.h"
#include "Platform/Notifications/UserNotificationCenter.h"
#include "Zarneth/GeofencingServiceCore.h"
#include "Zarneth/PlatformLocationManager.h"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <unistd.h>
#include <string>

namespace zarneth::testing {

inline Geofence makeGeofence(double latitude = 48.0, double longitude = 2.0, bool triggerOnce = false,
                             std::string message = "Welcome") {
    return Geofence{latitude, longitude, 200, true, true, std::move(message), triggerOnce};
}

class GeofencingFixture : public ::testing::Test {
protected:
    void SetUp() override {
        static std::atomic<int> counter{0};
        root = std::filesystem::temp_directory_path() /
               ("zarneth-test-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
        platform::foundation::ApplicationData::setRoot(root);
        platform::dispatch::MainQueue::drain();
        auto& center = platform::notifications::UserNotificationCenter::current();
        center.requestAuthorization(platform::notifications::UserNotificationCenter::kAlert, nullptr);
        center.removeAllDeliveredNotifications();
        center.setApplicationIconBadgeNumber(0);
    }

    void TearDown() override {
        core.reset();
        settle();
        std::filesystem::remove_all(root);
    }

    void makeCore(GeofencingServiceCore::GeofenceEventHandler handler = nullptr) {
        core = GeofencingServiceCore::make(
            locationManager, "TAG", [this] { return hardwareAvailable.load(); }, std::move(handler));
    }

    void grant(
        platform::location::AuthorizationStatus status = platform::location::AuthorizationStatus::authorizedWhenInUse) {
        service->setAuthorizationStatus(status);
        settle();
    }

    void settle() {
        for (int round = 0; round < 4; ++round) {
            if (core) core->queue()->sync([] {});
            platform::dispatch::MainQueue::drain();
        }
    }

    std::filesystem::path root;
    std::shared_ptr<platform::location::LocationService> service = platform::location::LocationService::make();
    std::shared_ptr<PlatformLocationManager> locationManager = std::make_shared<PlatformLocationManager>(service);
    std::atomic<bool> hardwareAvailable{true};
    std::shared_ptr<GeofencingServiceCore> core;
};

}  // namespace zarneth::testing
