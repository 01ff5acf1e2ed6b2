#include "Tarvelle/Sources/Providers/RecordBrowsingProviders.h"

#include "Outside/QuorvaneSDK/QVRestAPI.h"
#include "Tarvelle/Sources/Providers/QuorvaneRequestProvider.h"
#include "Tarvelle/Sources/Providers/VaultlynProvider.h"

namespace tarvelle {

RecordBrowsingProviders RecordBrowsingProviders::defaults() {
    using namespace outside::quorvanesdk;
    return RecordBrowsingProviders{std::make_shared<QuorvaneRequestProvider>(QVRestAPI::shared(),
                                                                             QVUserAccountManager::shared().currentUser()),
                                   std::make_shared<VaultlynProvider>(
                                       QVVaultlyn::sharedStore(QVVaultlyn::kDefaultVaultlynName))};
}

}  // namespace tarvelle
