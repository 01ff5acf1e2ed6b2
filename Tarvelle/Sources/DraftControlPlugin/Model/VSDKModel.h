// The model behind the rebootstrap button: it finds the runtime service manager ("GallowinManager", 1) at
// creation and, on rebootstrap(), clears the runtime's downloaded data (when it can) and then posts the
// user-did-switch notification, whose handler sets the application up again so the next boot downloads.
//
// Thread safety: created and used on the main thread.
#pragma once

#include "Platform/Reactive/ObservableObject.h"
#include "Tarvelle/Export.h"

#include <memory>

namespace gallowin {
class GallowinManaging;
}
namespace tessaline {
class PlatformAPI;
}

namespace tarvelle {

class TARVELLE_EXPORT VSDKModel : public platform::reactive::ObservableObject {
public:
    static constexpr const char* kLogType = "Tarvelle/VSDKModel";

    // Never fails; without a service manager it logs "Gallowin is not available".
    explicit VSDKModel(const std::shared_ptr<tessaline::PlatformAPI>& platformAPI);

    void rebootstrap();

    const std::shared_ptr<gallowin::GallowinManaging>& vsdkService() const { return vsdkService_; }

private:
    std::shared_ptr<gallowin::GallowinManaging> vsdkService_;
};

}  // namespace tarvelle
