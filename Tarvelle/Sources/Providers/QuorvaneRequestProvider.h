// The REST provider over the outside SDK's REST client for one user: paths are relative to the instance's
// REST root ("/services/data/"), so "v58.0/kobjects" goes to "<instance>/services/data/v58.0/kobjects".
// Requests go out only while that user is signed in; afterwards they fail as not signed in (a screen of a
// user who left never sends the next user's token).
//
// Thread safety: any thread; the completion runs on a thread of the REST client's network session.
#pragma once

#include "Outside/QuorvaneSDK/QVUserAccount.h"
#include "Tarvelle/Export.h"
#include "Tarvelle/Sources/Protocols/RestProviderProtocol.h"

namespace outside::quorvanesdk {
class QVRestAPI;
}

namespace tarvelle {

class TARVELLE_EXPORT QuorvaneRequestProvider : public RestProviderProtocol {
public:
    static constexpr const char* kRestRoot = "/services/data/";

    // The provider of `user`'s requests. REQUIRES: `restClient` outlives the provider (the SDK's shared
    // client does).
    QuorvaneRequestProvider(outside::quorvanesdk::QVRestAPI& restClient,
                            std::shared_ptr<outside::quorvanesdk::QVUserAccount> user)
        : restClient_(&restClient), user_(std::move(user)) {}

    void publisherForGetRequest(const std::string& path,
                                const std::optional<std::map<std::string, std::string>>& queryParams,
                                Completion completion) override;

private:
    outside::quorvanesdk::QVRestAPI* restClient_;
    const std::shared_ptr<outside::quorvanesdk::QVUserAccount> user_;
};

}  // namespace tarvelle
