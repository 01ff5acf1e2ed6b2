// The REST provider over the outside SDK's REST client: paths are relative to the instance's REST root
// ("/services/data/"), so "v58.0/kobjects" goes to "<instance>/services/data/v58.0/kobjects".
//
// Thread safety: any thread; the completion runs on a thread of the REST client's network session.
#pragma once

#include "Tarvelle/Export.h"
#include "Tarvelle/Sources/Protocols/RestProviderProtocol.h"

namespace outside::quorvanesdk {
class QVRestAPI;
}

namespace tarvelle {

class TARVELLE_EXPORT QuorvaneRequestProvider : public RestProviderProtocol {
public:
    static constexpr const char* kRestRoot = "/services/data/";

    // REQUIRES: `restClient` outlives the provider (the SDK's shared client does).
    explicit QuorvaneRequestProvider(outside::quorvanesdk::QVRestAPI& restClient) : restClient_(&restClient) {}

    void publisherForGetRequest(const std::string& path,
                                const std::optional<std::map<std::string, std::string>>& queryParams,
                                Completion completion) override;

private:
    outside::quorvanesdk::QVRestAPI* restClient_;
};

}  // namespace tarvelle
