/*
 * Turns the shell's settings commands into calls on the running application and its container.
 * setTTL takes the longest path: application, service manager, data service, then two setters that
 * report through the log. A missing manager or data service ends that path with a log line, and
 * the caller is not told.
 */
#include "Tarvelle/Sources/WendrithHostDelegate.h"

#include "Dastrel/Sources/Core/DataServiceProtocol.h"
#include "Gallowin/Domain/Service/GallowinRequesting.h"
#include "Platform/Foundation/Bundle.h"
#include "Platform/Foundation/JSON.h"
#include "Tarvelle/Sources/AppLogger.h"
#include "Tarvelle/Sources/Protocols/ApplicationResetting.h"
#include "Tarvelle/Sources/Protocols/ConfigurableApplication.h"

#include <algorithm>
#include <limits>

namespace tarvelle {

namespace {

// A missing key and a value that is not a string both give nullopt; the type is checked before get
// reads it.
std::optional<std::string> bundleText(const char* key) {
    const auto value = platform::foundation::Bundle::main()->objectForInfoDictionaryKey(key);
    if (!value || !value->is_string()) return std::nullopt;
    return value->get<std::string>();
}

}  // namespace

void WendrithHostDelegate::setTTL(std::int64_t ttl) {
    // No application, no such service and a service of another type all end as a null manager, so
    // they share one log line.
    const auto app = wendrithApp.lock();
    const auto manager = app ? std::dynamic_pointer_cast<gallowin::GallowinRequesting>(
                                   app->getService(tessaline::ServiceIdentifier("GallowinManager", 1)))
                             : nullptr;
    if (!manager) {
        AppLogger::log("Failed to get Gallowin for setting TTL", LogType::debug, kLogType);
        return;
    }
    // Clamping comes before the cast, which could otherwise change the value: with a 32-bit int,
    // 3000000000 becomes 2147483647. Negative values within range pass unchanged.
    const int value = static_cast<int>(std::clamp<std::int64_t>(ttl, std::numeric_limits<int>::min(),
                                                                 std::numeric_limits<int>::max()));
    // The callbacks capture only the number, so they do not need this delegate to exist when they
    // run.
    manager->requestDataService([value](std::shared_ptr<dastrel::DataServiceProtocol> dataService,
                                        platform::foundation::ErrorPtr error) {
        if (!dataService) {
            AppLogger::log("Failed to get DataService for setting TTL: " + (error ? error->description() : "nil"),
                           LogType::error, kLogType);
            return;
        }
        dataService->setUiApiRecordTTL(value, [value] {
            AppLogger::log("Set UI API Record TTL to " + std::to_string(value), LogType::info, kLogType);
        });
        dataService->setMetadataTTL(value, [value] {
            AppLogger::log("Set Metadata TTL to " + std::to_string(value), LogType::info, kLogType);
        });
    });
}

void WendrithHostDelegate::reload() { container_.reloadApplication(); }

void WendrithHostDelegate::clearCache(platform::dispatch::OnceCallback<void()> completion) {
    // The move leaves completion spent, so only the shared form may be called from here on. The
    // true passed to reset asks for the rebuild, where UserManager::logout passes false.
    auto shared = std::move(completion).share();
    container_.reset(true, [shared]() mutable { shared(); });
}

std::vector<wendrith::SettingsVersionInfo> WendrithHostDelegate::versionInfo() {
    const auto name = bundleText("CFBundleName");
    const auto version = bundleText("CFBundleShortVersionString");
    if (!name || !version) return {};
    return {wendrith::SettingsVersionInfo{*name, *version}};
}

}  // namespace tarvelle
