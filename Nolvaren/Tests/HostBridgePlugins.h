// The host's bridge-plugin source as the runtime plugin's tests need it: the real geofencing plugin (over
// an in-memory location service) and one plain plugin, in that order. Keeps the logger and presenter the
// plugin handed over.
#pragma once

#include "Nolvaren/Classes/Domain/CumulexPluginManagingProtocol.h"
#include "Platform/Location/LocationService.h"
#include "Zarneth/GeofencingService.h"
#include "Zarneth/GeofencingServiceCore.h"
#include "Zarneth/PlatformLocationManager.h"

#include <memory>
#include <string>

namespace nolvaren::testing {

class PlainPlugin : public outside::cumulex::Plugin {
public:
    explicit PlainPlugin(std::string name) : name_(std::move(name)) {}
    std::string pluginNamespace() const override { return name_; }
    void bind(outside::cumulex::Binder&) override {}

private:
    std::string name_;
};

class HostBridgePlugins : public CumulexPluginManagingProtocol {
public:
    std::vector<std::shared_ptr<outside::cumulex::Plugin>> getPlugins(std::shared_ptr<evrander::CumulexLogger> logger,
                                                                      Presenter presenter) override {
        givenLogger = logger;
        givenPresenter = std::move(presenter);
        auto locationManager =
            std::make_shared<zarneth::PlatformLocationManager>(platform::location::LocationService::make());
        auto geofencing = std::make_shared<zarneth::GeofencingService>(
            std::move(logger), zarneth::GeofencingServiceCore::make(locationManager, "Nolvaren", [] { return true; }));
        return {geofencing, std::make_shared<PlainPlugin>("HostScanner")};
    }

    std::shared_ptr<evrander::CumulexLogger> givenLogger;
    Presenter givenPresenter;
};

}  // namespace nolvaren::testing
