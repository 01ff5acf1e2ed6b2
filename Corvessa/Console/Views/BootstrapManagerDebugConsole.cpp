// BootstrapManager::debugConsoleView lives with the console views: the boot manager's folder comes
// before this one and cannot include them.
#include "Corvessa/BootManager/BootstrapManager.h"
#include "Corvessa/Console/Views/DebugConsoleView.h"
#include "Platform/Dispatch/QueueAssertion.h"

namespace corvessa {

std::shared_ptr<const DebugConsoleView> BootstrapManager::debugConsoleView(
    std::optional<std::vector<DebugConsoleAction>> customActions) const {
    DISPATCH_ASSERT_MAIN_THREAD();
    return std::make_shared<const DebugConsoleView>(remoteEndpointURL_, configuration_, resourceStore_,
                                                    moduleManager_->moduleStore(), binaryDataManager_->cache(),
                                                    std::move(customActions));
}

}  // namespace corvessa
