// The model of the object type list: shows what the store holds ("KObjects"), then refreshes it from
// "v58.0/kobjects" (keeping the types that are layoutable and keep recently viewed records), stores the
// answer and shows it, sorted by label (Unicode scalars after composition; stable).
//
// `isDataReady` becomes true when a store read yields a type or a refresh yields a list (even empty), and
// never false again. A new fetch supersedes the one still running: late results of the older are dropped.
// Failures show only as log lines ("Tarvelle/KObjectViewModel").
//
// Thread safety: main thread only; provider results are moved to the main queue before anything changes.
#pragma once

#include "Platform/Reactive/ObservableObject.h"
#include "Platform/Reactive/Published.h"
#include "Tarvelle/Export.h"
#include "Tarvelle/Sources/KObjectsPlugin/Models/KObject.h"
#include "Tarvelle/Sources/Protocols/RestProviderProtocol.h"
#include "Tarvelle/Sources/Protocols/VaultlynProviderProtocol.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace tarvelle {

class TARVELLE_EXPORT KObjectViewModel : public platform::reactive::ObservableObject,
                                         public std::enable_shared_from_this<KObjectViewModel> {
public:
    static constexpr const char* kLogType = "Tarvelle/KObjectViewModel";
    static constexpr const char* kStoreQuery =
        "select {KObjects:name}, {KObjects:label}, {KObjects:labelPlural} from {KObjects} order by {KObjects:label}";

    KObjectViewModel(std::shared_ptr<RestProviderProtocol> restProvider,
                     std::shared_ptr<VaultlynProviderProtocol> storeProvider);
    KObjectViewModel(const KObjectViewModel&) = delete;
    KObjectViewModel& operator=(const KObjectViewModel&) = delete;

    platform::reactive::Published<std::vector<KObject>> kobjects{*this, {}};
    platform::reactive::Published<bool> isDataReady{*this, false};

    // Store read, then (when there is a store) the REST refresh and the store write. Returns at once.
    // REQUIRES: main thread; the model is owned by a shared_ptr.
    void fetchKObjects();

private:
    void loadFromVaultlyn();
    void attemptToRefresh();
    void saveKObjects(const std::vector<KObject>& kobjects);
    void updateKObjects(std::vector<KObject> kobjects);

    const std::shared_ptr<RestProviderProtocol> restProvider_;
    const std::shared_ptr<VaultlynProviderProtocol> storeProvider_;
    std::uint64_t storeGeneration_ = 0;
    std::uint64_t requestGeneration_ = 0;
};

}  // namespace tarvelle
