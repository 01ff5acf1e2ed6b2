/*
 * Builds the gate requests, sends them, and decides from each reply whether to finish, ask again
 * or update the manager. `loadFromNetwork` sends one attempt and its callback passes the reply to
 * `handleResponse`, which may call `loadFromNetwork` again with the same manager, community and
 * completion. The state shared between calls is one atomic flag that goes from true to false once,
 * which keeps this loop finite. The longest chain is four requests: v48.0 fails, v47.0 is
 * transient, v48.0 fails again, and v47.0 ends the call.
 */
#include "Venhallow/TollvarDownloader.h"

#include "Platform/Foundation/Bundle.h"
#include "Platform/Foundation/LabelLookup.h"
#include "Platform/Foundation/JSON.h"
#include "Platform/Foundation/URL.h"
#include "Tessaline/NetRequest.h"

#include <iostream>

namespace venhallow {

using platform::foundation::ErrorPtr;
using platform::foundation::JSON;
using platform::foundation::URLPosition;

namespace {

// True for the boolean true and for the number 1, as the platform's JSON reader reads them.
bool readsAsOne(const JSON& value) {
    // Anything else reads as false: the number 2, the string "true", null.
    if (value.is_boolean()) return value.get<bool>();
    if (value.is_number()) return value == 1;
    return false;
}

}  // namespace

std::string TollvarDownloader::APIError::description() const {
    auto text = platform::foundation::textOf(*platform::foundation::Bundle::main(), "TransientError");
    return text ? *text : "TransientError";
}

std::shared_ptr<TollvarDownloader> TollvarDownloader::make(std::shared_ptr<tessaline::Network> network,
                                                           std::optional<std::string> mobileAppName,
                                                           std::optional<std::string> mobileVersionClient,
                                                           std::optional<std::string> mobileVersionOs) {
    // The constructor is private, so std::make_shared cannot reach it. Shared ownership is
    // required: without it weak_from_this() would be empty and replies would complete with
    // nothing.
    return std::shared_ptr<TollvarDownloader>(new TollvarDownloader(
        std::move(network), std::move(mobileAppName), std::move(mobileVersionClient), std::move(mobileVersionOs)));
}

TollvarDownloader::TollvarDownloader(std::shared_ptr<tessaline::Network> network,
                                     std::optional<std::string> mobileAppName,
                                     std::optional<std::string> mobileVersionClient,
                                     std::optional<std::string> mobileVersionOs)
    : network_(std::move(network)),
      mobileAppName_(std::move(mobileAppName)),
      mobileVersionClient_(std::move(mobileVersionClient)),
      mobileVersionOs_(std::move(mobileVersionOs)) {}

platform::foundation::URLRequest TollvarDownloader::makeRequest(const std::optional<std::string>& communityId,
                                                                bool useFallbackAPI) const {
    const std::string& version = useFallbackAPI ? fallbackAPIVersion_ : apiVersion_;
    std::string path = "/services/data/" + platform::foundation::percentEncode(version, URLPosition::pathSegment);
    if (communityId) {
        path += "/connect/communities/" + platform::foundation::percentEncode(*communityId, URLPosition::pathSegment) +
                "/gates";
    } else {
        path += "/connect/gates";
    }
    platform::foundation::URLComponents components;
    // The path is already encoded, so it is set as such; encoding it again would turn the %2F of
    // an id like "a/b" into %252F.
    components.setPercentEncodedPath(path);
    std::vector<platform::foundation::URLQueryItem> items;
    // An absent value adds no item, and the order of these lines is the order of the parameters in
    // the URL.
    if (mobileAppName_) items.push_back({"mobileAppName", mobileAppName_});
    if (mobileVersionClient_) items.push_back({"mobileVersionClient", mobileVersionClient_});
    if (mobileVersionOs_) items.push_back({"mobileVersionOs", mobileVersionOs_});
    if (!items.empty()) components.setQueryItems(std::move(items));
    auto url = components.url();
    if (!url) throw platform::foundation::GenericError("Could not build the feature gate URL");
    platform::foundation::URLRequest request(
        *url, platform::foundation::URLRequest::CachePolicy::useProtocolCachePolicy, 60.0);
    request.setHTTPMethod("GET");
    return request;
}

void TollvarDownloader::loadFromNetwork(std::shared_ptr<FeatureFlagManager> manager,
                                        std::optional<std::string> communityId, bool useFallbackAPI,
                                        Completion completion) {
    platform::foundation::URLRequest request = makeRequest(communityId, useFallbackAPI);
    // Read before `request` is moved away below. It is used for the log line.
    std::string path = request.url().path();
    // A weak pointer keeps a pending request from prolonging the downloader's life; the callback
    // checks it before using any member.
    std::weak_ptr<TollvarDownloader> weakSelf = weak_from_this();
    // The callback is mutable because it moves its captures onward, so it is good for one reply
    // only.
    network_->sendRequest(tessaline::NetRequest(std::move(request)),
                          [weakSelf, manager = std::move(manager), communityId = std::move(communityId), useFallbackAPI,
                           path = std::move(path), completion = std::move(completion)](
                              std::optional<platform::foundation::Data> data, ErrorPtr error,
                              std::optional<platform::foundation::HTTPURLResponse>) mutable {
                              auto self = weakSelf.lock();
                              if (!self) {
                                  std::cout << "self is nil here!" << std::endl;
                                  completion(std::nullopt, nullptr);
                                  return;
                              }
                              self->handleResponse(std::move(manager), std::move(communityId), useFallbackAPI, path,
                                                   std::move(data), std::move(error), std::move(completion));
                          });
}

void TollvarDownloader::handleResponse(std::shared_ptr<FeatureFlagManager> manager,
                                       std::optional<std::string> communityId, bool useFallbackAPI,
                                       const std::string& path, std::optional<platform::foundation::Data> data,
                                       ErrorPtr error, Completion completion) {
    // The error is looked at first, so a body that arrives along with an error is ignored.
    if (error) {
        if (useFallbackAPI) {
            completion(std::nullopt, std::move(error));
        } else {
            // Passing true makes the next error final. An unusable body does not come this way; it
            // ends the call on either version.
            loadFromNetwork(std::move(manager), std::move(communityId), true, std::move(completion));
        }
        return;
    }
    // A missing body and one that does not parse both become nullopt and share the error below.
    // The object check must precede the member lookups that follow.
    std::optional<JSON> answer = data ? platform::foundation::parseJSON(*data) : std::nullopt;
    if (!answer || !answer->is_object()) {
        completion(std::nullopt, platform::foundation::makeError(InvalidResponseError()));
        return;
    }
    // The answer itself is never printed: it describes the user's gates.
    std::cout << "Network request for url = " << path << " succeeded" << std::endl;
    if (hasTransientErrors(*answer)) {
        bool allowed = true;
        // Test and change are one atomic step, so of several transient replies arriving on
        // different threads exactly one wins the retry. A separate load and store could let two
        // through.
        if (shouldRetryCallOnTransientNetworkError_.compare_exchange_strong(allowed, false)) {
            // The retry starts over on the primary version even if the transient answer came from
            // the fallback, so it may fall back once more.
            loadFromNetwork(std::move(manager), std::move(communityId), false, std::move(completion));
        } else {
            // The caller gets the object as well as the error, but the manager keeps what it had.
            completion(std::move(answer), platform::foundation::makeError(APIError()));
        }
        return;
    }
    // The manager may be null; the caller then still gets the answer. Updating comes before
    // completing, so the completion can already read the new flags, and before `answer` is moved
    // away.
    if (manager) manager->updateDataSource("Tollvar", withoutFailedGates(*answer));
    completion(std::move(answer), nullptr);
}

JSON TollvarDownloader::withoutFailedGates(const JSON& answer) {
    auto gates = answer.find("gates");
    if (gates == answer.end() || !gates->is_object()) return answer;
    JSON kept = JSON::object();
    for (auto it = gates->begin(); it != gates->end(); ++it) {
        // A single gate that is not an object returns the whole answer unfiltered, including
        // failed gates already skipped.
        if (!it->is_object()) return answer;
        auto hasErrors = it->find("hasErrors");
        // A gate is dropped for true or 1; a missing "hasErrors", false or 0 keeps it.
        if (hasErrors != it->end() && readsAsOne(*hasErrors)) continue;
        kept[it.key()] = *it;
    }
    // Replacing just "gates" in a copy preserves the other top-level members, such as "other": 5,
    // and leaves the caller's answer intact.
    JSON copy = answer;
    copy["gates"] = std::move(kept);
    return copy;
}

bool TollvarDownloader::hasTransientErrors(const JSON& answer) {
    auto value = answer.find("hasTransientErrors");
    // A missing member counts as no transient errors.
    return value != answer.end() && readsAsOne(*value);
}

}  // namespace venhallow
