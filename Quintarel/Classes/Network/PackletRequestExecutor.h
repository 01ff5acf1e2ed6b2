// Requests one page of the server's priming-records list: GET
// /services/data/v56.0/connect/packlet/priming-records, relative to the signed-in user's instance, with
// the page's token as the one query item "relayToken" (percent-encoded so that "&", "=", "+" and "#" stay
// inside the value). When that endpoint answers no body and an error whose code is 404, the same page is
// asked once of the older endpoint /services/data/v55.0/ui-api/priming-records; the next page starts at
// the first endpoint again.
//
// Thread safety: stateless; callable from any thread. Completions run on the network's thread.
#pragma once

#include "Platform/Foundation/Data.h"
#include "Platform/Foundation/Error.h"
#include "Quintarel/Export.h"
#include "Tessaline/NetRequest.h"
#include "Tessaline/Network.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace quintarel {

class QUINTAREL_EXPORT PackletRequestExecutor {
public:
    struct Constants {
        static constexpr const char* urlStart = "/services/data/";
        static constexpr const char* newVersion = "v56.0";
        static constexpr const char* oldVersion = "v55.0";
        static constexpr const char* newPath = "/connect/packlet/priming-records";
        static constexpr const char* oldPath = "/ui-api/priming-records";
    };

    // The answer body (with the error that came with it, if any), or no body and an error.
    using Completion = std::function<void(std::optional<platform::foundation::Data>, platform::foundation::ErrorPtr)>;

    // The page's relative URL; an empty token still gives the query item, with an empty value.
    static std::string packletURL(const std::optional<std::string>& relayToken, bool fallback);
    // GET of that URL with the default cache policy and a 60-second time-out.
    static tessaline::NetRequest requestToGetPackletItems(const std::optional<std::string>& relayToken, bool fallback);
    // Sends the page's request and calls `completion` exactly once: with the body when one came (and the
    // error beside it); with NetworkErrors::noData when neither came; after one retry at the older
    // endpoint when the first answered no body and a 404 (and `isFallback` is false); otherwise with the
    // network's error unchanged. REQUIRES: `network` is set.
    static void getPackletItems(const std::shared_ptr<tessaline::Network>& network,
                                const std::optional<std::string>& relayToken, bool isFallback, Completion completion);
};

}  // namespace quintarel
