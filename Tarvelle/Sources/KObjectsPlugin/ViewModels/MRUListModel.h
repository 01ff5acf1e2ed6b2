// The model of the recently viewed records of one object type: shows the store's records of the type
// ("Records"), then asks "v58.0/ui-api/mru-list-records/<type>?pageSize=50", replaces the type's stored
// records with the answer and shows it in the server's order.
//
// States as screens see them: loading (not ready, no error), failed (not ready, `errorMessage`), ready and
// empty, ready. `isDataReady` never goes back to false; a failed fetch only sets `errorMessage` (a
// localization key, or the "error_code_message" text of the platform's error list). Every fetch runs to
// its end; none cancels another. Log lines: "Tarvelle/MRUListModel".
//
// Thread safety: main thread only; provider results are moved to the main queue before anything changes.
#pragma once

#include "Platform/Foundation/Error.h"
#include "Platform/Reactive/ObservableObject.h"
#include "Platform/Reactive/Published.h"
#include "Tarvelle/Export.h"
#include "Tarvelle/Sources/KObjectsPlugin/Models/MruRecord.h"
#include "Tarvelle/Sources/Protocols/RestProviderProtocol.h"
#include "Tarvelle/Sources/Protocols/VaultlynProviderProtocol.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace tarvelle {

class TARVELLE_EXPORT MRUListModel : public platform::reactive::ObservableObject,
                                     public std::enable_shared_from_this<MRUListModel> {
public:
    static constexpr const char* kLogType = "Tarvelle/MRUListModel";
    static constexpr std::size_t kPageSize = 50;

    MRUListModel(std::shared_ptr<RestProviderProtocol> restProvider,
                 std::shared_ptr<VaultlynProviderProtocol> storeProvider);
    MRUListModel(const MRUListModel&) = delete;
    MRUListModel& operator=(const MRUListModel&) = delete;

    platform::reactive::Published<std::vector<MruRecord>> records{*this, {}};
    platform::reactive::Published<bool> isDataReady{*this, false};
    platform::reactive::Published<std::optional<std::string>> errorMessage{*this, std::nullopt};

    // Starts a load for the object type `apiName`: store first, then REST. Returns at once; without a
    // store nothing more happens (logged). REQUIRES: main thread; owned by a shared_ptr.
    void fetch(const std::string& apiName);

    // The "error_code_message" text of the first element of the error's user info "error" (error code
    // first, message second); none when the error has no such list or its first element lacks either.
    static std::optional<std::string> getErrorMessageFromUnderlyingError(const platform::foundation::Error& error);
    // The message a failed fetch shows: the extracted message or "api_failed" for a REST call that got an
    // answer or failed in transport, "rest_client_error" for any other failure.
    static std::string failureMessage(const platform::foundation::Error& error);

private:
    void loadRecords(const std::string& objectApiName);
    void fetchMru(const std::string& objectApiName);
    void saveRecords(const std::vector<MruRecord>& records, const std::string& objectApiName);

    const std::shared_ptr<RestProviderProtocol> restProvider_;
    const std::shared_ptr<VaultlynProviderProtocol> storeProvider_;
};

}  // namespace tarvelle
