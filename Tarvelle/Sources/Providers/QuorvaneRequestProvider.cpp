/*
 * Turns a relative path and optional parameters into one GET on the REST client, sent for the user
 * fixed at construction.
 */
#include "Tarvelle/Sources/Providers/QuorvaneRequestProvider.h"

#include "Outside/QuorvaneSDK/QVRestAPI.h"
#include "Outside/QuorvaneSDK/QVRestRequest.h"

namespace tarvelle {

void QuorvaneRequestProvider::publisherForGetRequest(
    const std::string& path, const std::optional<std::map<std::string, std::string>>& queryParams,
    Completion completion) {
    using namespace outside::quorvanesdk;
    // kRestRoot already ends in a slash, so a `path` must not start with one.
    restClient_->send(QVRestRequest::requestWithMethod(QVRestMethod::GET, kRestRoot + path, queryParams.value_or(
                                                                                               std::map<std::string, std::string>{})),
                      std::move(completion), user_);
}

}  // namespace tarvelle
