// How the record browsing models reach the platform's REST API: one GET of a path relative to the REST
// root of the signed-in user's instance ("v58.0/kobjects").
//
// Thread safety: as the implementation states; the completion may run on any thread.
#pragma once

#include "Outside/QuorvaneSDK/RestResponse.h"
#include "Platform/Foundation/Result.h"

#include <functional>
#include <map>
#include <optional>
#include <string>

namespace tarvelle {

class RestProviderProtocol {
public:
    using Completion = std::function<void(platform::foundation::Result<outside::quorvanesdk::RestResponse>)>;

    virtual ~RestProviderProtocol() = default;

    // Sends GET `path` (already percent-encoded) with `queryParams`; `completion` is called once with the
    // answer or the RestClientError, on a thread of the client's choosing.
    virtual void publisherForGetRequest(const std::string& path,
                                        const std::optional<std::map<std::string, std::string>>& queryParams,
                                        Completion completion) = 0;
};

}  // namespace tarvelle
