/*
 * Pairs a REST provider and a store provider for the user signed in at the time of the call.
 */
#include "Tarvelle/Sources/Providers/RecordBrowsingProviders.h"

#include "Outside/QuorvaneSDK/QVRestAPI.h"
#include "Tarvelle/Sources/Providers/QuorvaneRequestProvider.h"
#include "Tarvelle/Sources/Providers/VaultlynProvider.h"

namespace tarvelle {

RecordBrowsingProviders RecordBrowsingProviders::defaults() {
    using namespace outside::quorvanesdk;
    const auto user = QVUserAccountManager::shared().currentUser();
    // Each call makes new provider objects, but the REST client under them is the same shared one.
    return RecordBrowsingProviders{std::make_shared<QuorvaneRequestProvider>(QVRestAPI::shared(), user),
                                   std::make_shared<VaultlynProvider>(
                                       QVVaultlyn::sharedStore(QVVaultlyn::kDefaultVaultlynName))};
}

}  // namespace tarvelle
