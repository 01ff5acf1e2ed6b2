// Fetches the server's feature gates for the signed-in user (or a community) from the platform's REST API
// and feeds them to a FeatureFlagManager as the data source "Tollvar".
//
// Each call asks "/services/data/v48.0/connect/gates" (or ".../connect/communities/<id>/gates"); after a
// network error it asks once more with "v47.0". The first answer an instance receives that reports
// transient errors is retried once on the primary version; later such answers end the call with
// APIError. Gates marked "hasErrors" are left out of what the manager receives.
//
// Thread safety: every operation may be called from any thread, also with calls in flight. Completions
// run on the thread the network calls back on; the manager is updated there too.
#pragma once

#include "Platform/Foundation/Error.h"
#include "Platform/Foundation/JSONFwd.h"
#include "Platform/Foundation/URLRequest.h"
#include "Tessaline/Network.h"
#include "Venhallow/Export.h"
#include "Venhallow/FeatureFlagManager.h"

#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace venhallow {

class VENHALLOW_EXPORT TollvarDownloader : public std::enable_shared_from_this<TollvarDownloader> {
public:
    // The answer's JSON object and/or the error that ended the call.
    using Completion = std::function<void(std::optional<platform::foundation::JSON>, platform::foundation::ErrorPtr)>;

    // The server still reports transient errors after the instance's one retry. All values are equal.
    class APIError : public platform::foundation::Error {
    public:
        enum class Code { transient };
        explicit APIError(Code code = Code::transient) : code_(code) {}
        Code code() const { return code_; }
        // The main bundle's text for "TransientError", else the key itself.
        std::string description() const override;
        bool operator==(const APIError&) const { return true; }

    private:
        Code code_;
    };

    // The answer had no body, or a body that is not a JSON object.
    class InvalidResponseError : public platform::foundation::Error {
    public:
        std::string description() const override { return "The feature gate answer is not a JSON object."; }
    };

    static std::shared_ptr<TollvarDownloader> make(std::shared_ptr<tessaline::Network> network,
                                                   std::optional<std::string> mobileAppName = std::nullopt,
                                                   std::optional<std::string> mobileVersionClient = std::nullopt,
                                                   std::optional<std::string> mobileVersionOs = std::nullopt);

    TollvarDownloader(const TollvarDownloader&) = delete;
    TollvarDownloader& operator=(const TollvarDownloader&) = delete;

    // Requests the gates (of `communityId` when given) and, on a usable answer, updates `manager` and
    // completes with the object as received (all gates) and no error. Ends with nothing and the network's
    // error when the fallback attempt fails too; with the object and APIError when transient errors
    // persist; with nothing and InvalidResponseError for an answer that is not a JSON object; with nothing
    // and no error when this downloader was released while the request was in flight. Returns once the
    // request is handed to the network; `completion` is called exactly once.
    void loadFromNetwork(std::shared_ptr<FeatureFlagManager> manager, std::optional<std::string> communityId,
                         bool useFallbackAPI, Completion completion);

    // The request of one attempt: GET of the relative gates URL, 60-second time-out.
    platform::foundation::URLRequest makeRequest(const std::optional<std::string>& communityId,
                                                 bool useFallbackAPI) const;

    const std::optional<std::string>& mobileAppName() const { return mobileAppName_; }
    const std::optional<std::string>& mobileVersionClient() const { return mobileVersionClient_; }
    const std::optional<std::string>& mobileVersionOs() const { return mobileVersionOs_; }
    const std::string& apiVersion() const { return apiVersion_; }
    const std::string& fallbackAPIVersion() const { return fallbackAPIVersion_; }
    // True until the instance has used its one retry after a transient answer.
    bool shouldRetryCallOnTransientNetworkError() const { return shouldRetryCallOnTransientNetworkError_.load(); }

    // A copy of `answer` whose "gates" member lacks every gate whose "hasErrors" reads as true; the
    // answer itself when "gates" is missing or not an object of objects.
    static platform::foundation::JSON withoutFailedGates(const platform::foundation::JSON& answer);
    // Whether the answer's "hasTransientErrors" reads as 1 (true or 1).
    static bool hasTransientErrors(const platform::foundation::JSON& answer);

private:
    TollvarDownloader(std::shared_ptr<tessaline::Network> network, std::optional<std::string> mobileAppName,
                      std::optional<std::string> mobileVersionClient, std::optional<std::string> mobileVersionOs);

    void handleResponse(std::shared_ptr<FeatureFlagManager> manager, std::optional<std::string> communityId,
                        bool useFallbackAPI, const std::string& path, std::optional<platform::foundation::Data> data,
                        platform::foundation::ErrorPtr error, Completion completion);

    const std::shared_ptr<tessaline::Network> network_;
    const std::optional<std::string> mobileAppName_;
    const std::optional<std::string> mobileVersionClient_;
    const std::optional<std::string> mobileVersionOs_;
    const std::string apiVersion_ = "v48.0";
    const std::string fallbackAPIVersion_ = "v47.0";
    std::atomic<bool> shouldRetryCallOnTransientNetworkError_{true};
};

}  // namespace venhallow
