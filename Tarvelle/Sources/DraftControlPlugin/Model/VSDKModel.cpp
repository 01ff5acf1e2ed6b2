/*
 * Looks the service manager up once, in the constructor, and keeps the result, so a model created
 * before the service is registered stays without it.
 */
#include "Tarvelle/Sources/DraftControlPlugin/Model/VSDKModel.h"

#include "Gallowin/Domain/Runtime/BootstrapProtocol.h"
#include "Gallowin/Domain/Runtime/VSDKBootstrapper.h"
#include "Gallowin/Domain/Service/GallowinManaging.h"
#include "Outside/QuorvaneSDK/QVSDKAuthHelper.h"
#include "Platform/Foundation/NotificationCenter.h"
#include "Tarvelle/Sources/AppLogger.h"
#include "Tessaline/PlatformAPI.h"
#include "Tessaline/ServiceProvider.h"

namespace tarvelle {

VSDKModel::VSDKModel(const std::shared_ptr<tessaline::PlatformAPI>& platformAPI) {
    // A null platform API or registry takes the same path as an unregistered service: the member
    // stays null and one error is logged.
    const auto registry = platformAPI ? platformAPI->serviceProvider() : nullptr;
    if (registry) {
        vsdkService_ = registry->service<gallowin::GallowinManaging>(tessaline::ServiceIdentifier("GallowinManager", 1));
    }
    if (!vsdkService_) AppLogger::log("Gallowin is not available", LogType::error, kLogType);
}

void VSDKModel::rebootstrap() {
    // The clearing is requested before the notification is posted; without a service or
    // bootstrapper it is skipped, and the post still goes out.
    if (vsdkService_) {
        if (const auto bootstrapper = vsdkService_->bootstrapper()) bootstrapper->bootstrapManager()->clearBootstrapData();
    }
    platform::foundation::NotificationCenter::defaultCenter().post(outside::quorvanesdk::kQVNotificationUserDidSwitch);
}

}  // namespace tarvelle
