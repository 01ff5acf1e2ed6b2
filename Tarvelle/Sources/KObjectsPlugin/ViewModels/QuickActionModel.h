// The model of the quick actions of one object type: shows what the store holds ("QuickActions", ordered
// by "labelLower"), then fetches "v58.0/kobjects/<type>/quickActions" (the type as one percent-encoded
// path segment), stores the kept actions with their lower-cased label and shows them sorted stably by
// it (Unicode scalars after composition).
//
// `isDataReady` becomes true when a store read yields an action or any network fetch completes, and never
// false again. Fetches overlap freely; the last to publish decides the list. Without a store nothing at
// all happens (logged). Log lines: "Tarvelle/QuickActionModel".
//
// Thread safety: main thread only; provider results are moved to the main queue before anything changes.
#pragma once

#include "Platform/Reactive/ObservableObject.h"
#include "Platform/Reactive/Published.h"
#include "Tarvelle/Export.h"
#include "Tarvelle/Sources/KObjectsPlugin/Models/QuickAction.h"
#include "Tarvelle/Sources/Protocols/RestProviderProtocol.h"
#include "Tarvelle/Sources/Protocols/VaultlynProviderProtocol.h"

#include <memory>
#include <string>
#include <vector>

namespace tarvelle {

class TARVELLE_EXPORT QuickActionModel : public platform::reactive::ObservableObject,
                                         public std::enable_shared_from_this<QuickActionModel> {
public:
    static constexpr const char* kLogType = "Tarvelle/QuickActionModel";

    QuickActionModel(std::shared_ptr<RestProviderProtocol> restProvider,
                     std::shared_ptr<VaultlynProviderProtocol> storeProvider);
    QuickActionModel(const QuickActionModel&) = delete;
    QuickActionModel& operator=(const QuickActionModel&) = delete;

    platform::reactive::Published<std::vector<QuickAction>> quickActions{*this, {}};
    platform::reactive::Published<bool> isDataReady{*this, false};

    // Store read, then the network fetch of `objectApiName`. Returns at once.
    // REQUIRES: main thread; owned by a shared_ptr.
    void fetch(const std::string& objectApiName);

private:
    void fetchQuickActions(const std::string& objectApiName);
    void saveQuickActions(const std::vector<QuickAction>& quickActions);

    const std::shared_ptr<RestProviderProtocol> restProvider_;
    const std::shared_ptr<VaultlynProviderProtocol> storeProvider_;
};

}  // namespace tarvelle
