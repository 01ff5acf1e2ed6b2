/*
 * Builds the native plugins with what they need from the host and hands them out in two forms: as
 * plugins for the runtime, and as pairs of id and version. Both go through the same builder, so
 * the two lists cover the same plugins in the same order. Nothing is kept here between calls.
 */
#include "Tarvelle/Sources/CumulexPluginManaging.h"

#include "CumulexPluginDocumentScanner/DocumentScanner.h"
#include "Outside/CumulexPlugins/BarcodeScannerPlugin.h"
#include "Outside/CumulexPlugins/BiometricsService.h"
#include "Outside/CumulexPlugins/CalendarService.h"
#include "Outside/CumulexPlugins/ContactsService.h"
#include "Outside/CumulexPlugins/LocationService.h"
#include "Outside/CumulexPlugins/NFCService.h"
#include "Platform/Location/LocationManager.h"
#include "Zarneth/PlatformLocationManager.h"
#include "Zarneth/GeofencingService.h"
#include "Zarneth/GeofencingServiceCore.h"

namespace tarvelle {

namespace {

namespace plugins = outside::cumulexplugins;

}  // namespace

std::vector<std::shared_ptr<evrander::CumulexNativeService>> CumulexPluginManaging::makePlugins(
    const std::shared_ptr<evrander::CumulexLogger>& logger, const Presenter& presenter) {
    // The contacts service takes a presenter of one argument, so this adapter supplies false as
    // the second. With an empty presenter it does nothing, where calling the empty function would
    // throw.
    auto contactsPresenter = [presenter](std::shared_ptr<platform::ui::ViewController> controller) {
        if (presenter) presenter(std::move(controller), false);
    };
    return {
        std::make_shared<plugins::BarcodeScannerPlugin>(presenter, logger, nullptr),
        std::make_shared<plugins::BiometricsService>(logger),
        std::make_shared<plugins::CalendarService>(logger),
        std::make_shared<plugins::ContactsService>(contactsPresenter, logger),
        cumulexplugindocumentscanner::DocumentScanner::make(presenter, logger),
        std::make_shared<zarneth::GeofencingService>(
            logger, zarneth::GeofencingServiceCore::make(std::make_shared<zarneth::PlatformLocationManager>(), "")),
        std::make_shared<plugins::LocationService>(
            logger, std::make_shared<plugins::LocationServiceCore>(platform::location::LocationManager::make())),
        std::make_shared<plugins::NFCService>(logger),
    };
}

std::vector<std::shared_ptr<outside::cumulex::Plugin>> CumulexPluginManaging::getPlugins(
    std::shared_ptr<evrander::CumulexLogger> logger, Presenter presenter) {
    std::vector<std::shared_ptr<outside::cumulex::Plugin>> plugins;
    for (auto& service : makePlugins(logger, presenter)) {
        // The cast crosses to the runtime's interface and shares ownership, so the plugins outlive
        // the temporary vector they came from.
        plugins.push_back(std::dynamic_pointer_cast<outside::cumulex::Plugin>(service));
    }
    return plugins;
}

std::vector<std::pair<std::string, std::optional<std::string>>> CumulexPluginManaging::getPluginsVersions() {
    std::vector<std::pair<std::string, std::optional<std::string>>> versions;
    // These instances are made only to be asked for their id and version, then released; hence no
    // logger and a presenter that ignores its calls.
    for (const auto& service : makePlugins(nullptr, [](std::shared_ptr<platform::ui::ViewController>, bool) {})) {
        const auto version = service->pluginVersion();
        // An empty version is reported as nullopt, so callers need not test for an empty text;
        // "1.2" would be passed on unchanged.
        versions.emplace_back(service->pluginId(), version.empty() ? std::nullopt : std::optional(version));
    }
    return versions;
}

}  // namespace tarvelle
