/*
 * Turns object names into lists of quick actions, from cached bodies or network answers.
 * fetchQuickActions builds a request per name, tries the cache if asked to, and otherwise sends
 * the request with a completion made by answerOnce; handleAnswer then decodes the body, stores the
 * list and saves the raw body. Cached and fresh bodies both pass through processResponse, so they
 * are filtered alike. The completions of one call share a FetchCall with its own mutex, and a
 * DispatchGroup, entered before a send and left once the answer is stored, decides when the final
 * callback runs.
 */
#include "Pellimore/Services/QuickActionService/QuickActionService.h"

#include "Pellimore/Services/QuickActionService/Constants.h"
#include "Pellimore/Services/QuickActionService/KObjectAction.h"
#include "Pellimore/Services/QuickActionService/PrimingError.h"
#include "Pellimore/Services/QuickActionService/QuickActionAttributes.h"
#include "Pellimore/Services/QuickActionService/QuickActionResponseXoqlResponse.h"
#include "Platform/Dispatch/DispatchGroup.h"
#include "Platform/Dispatch/DispatchQueue.h"
#include "Platform/Dispatch/OnceCallback.h"
#include "Platform/Foundation/JSON.h"
#include "Platform/Foundation/URL.h"
#include "Platform/Foundation/URLRequest.h"
#include "Tessaline/Cache.h"
#include "Tessaline/Logger.h"
#include "Tessaline/Network.h"
#include "Tessaline/PlatformAPI.h"

#include <exception>
#include <utility>

namespace pellimore {

using platform::foundation::Data;
using platform::foundation::ErrorPtr;
using platform::foundation::HTTPURLResponse;
using platform::foundation::JSON;
using platform::foundation::Result;
using platform::foundation::URLComponents;
using platform::foundation::URLPosition;
using platform::foundation::URLRequest;
using tessaline::QuickAction;

namespace {

// Compared as a prefix, so longer values that start with it match too. An `All` row is tested by
// its type, a `MasterLayout` row by its subtype.
constexpr std::string_view kWebComponentPrefix = "VelmoraWebComponent";

// Why a body did not decode, without quoting any of it.
class DecodingFailure : public std::exception {
public:
    explicit DecodingFailure(std::string reason) : reason_(std::move(reason)) {}
    // The pointer refers to reason_, so it is valid only as long as the exception object lives.
    const char* what() const noexcept override { return reason_.c_str(); }

private:
    std::string reason_;
};

JSON parseBody(const Data& data) {
    auto json = platform::foundation::parseJSON(data);
    if (!json) throw DecodingFailure("The data is not valid JSON.");
    return std::move(*json);
}

// substr shortens the count to the text's length, so a text shorter than the prefix, even an empty
// one, compares unequal instead of throwing.
bool startsWith(std::string_view text, std::string_view prefix) { return text.substr(0, prefix.size()) == prefix; }

// True for actions of the object itself: their API name is "<object>.<action>".
bool belongsToObject(const std::string& actionName, const std::string& objectApiName) {
    // The size test comes first because the last test indexes the character just after the object
    // name. For "Account", "Account.New" passes since character 7 is '.', while "AccountTeam.New"
    // fails since character 7 is 'T'.
    return actionName.size() > objectApiName.size() && startsWith(actionName, objectApiName) &&
           actionName[objectApiName.size()] == '.';
}

// The object name as a quoted literal of the query language: "'" and "\" are escaped by a backslash.
std::string quotedLiteral(const std::string& text) {
    std::string literal = "'";
    for (char c : text) {
        // O'Brien becomes 'O\'Brien'. The backslash needs escaping as well, or a name ending in
        // one would swallow the closing quote.
        if (c == '\'' || c == '\\') literal += '\\';
        literal += c;
    }
    literal += '\'';
    return literal;
}

// Both branches are made JSON so that the conditional has one type; an absent number is written as
// an empty string, not as null.
JSON optionalIntegerOrEmptyText(const std::optional<std::int64_t>& value) { return value ? JSON(*value) : JSON(""); }

}  // namespace

// One fetch's working state, shared by its request completions. The group that counts them stays outside,
// so that a completion dropped uncalled lets the call go.
struct QuickActionService::FetchCall {
    // Guards result and error, which completions may write on different threads while
    // fetchQuickActions is still adding cached lists.
    std::mutex mutex;
    QuickActionFetchResult result;
    // A single slot: a later error replaces an earlier one, and a non-null value makes the whole
    // call fail, whatever lists were gathered.
    ErrorPtr error;
};

tessaline::ServiceIdentifier QuickActionService::serviceIdentifier() {
    return tessaline::ServiceIdentifier("QuickActionService", 1);
}

QuickActionService::QuickActionService() = default;

QuickActionService::~QuickActionService() = default;

void QuickActionService::configure(std::shared_ptr<tessaline::PlatformAPI> platformAPI) {
    // A null platform API leaves the present network, cache and logger in place.
    if (!platformAPI) return;
    std::lock_guard lock(mutex_);
    // These getters run with mutex_ held, and std::mutex is not recursive, so they must not call
    // back into this service's accessors.
    network_ = platformAPI->network();
    cache_ = platformAPI->cache();
    logger_ = platformAPI->logger();
}

std::shared_ptr<tessaline::Network> QuickActionService::network() const {
    // The caller receives its own shared_ptr copy, so the object stays alive and usable after the
    // lock is released, even if a setter replaces it meanwhile. The cache and logger getters work
    // the same way.
    std::lock_guard lock(mutex_);
    return network_;
}

void QuickActionService::setNetwork(std::shared_ptr<tessaline::Network> network) {
    std::lock_guard lock(mutex_);
    network_ = std::move(network);
}

std::shared_ptr<tessaline::Cache> QuickActionService::cache() const {
    std::lock_guard lock(mutex_);
    return cache_;
}

void QuickActionService::setCache(std::shared_ptr<tessaline::Cache> cache) {
    std::lock_guard lock(mutex_);
    cache_ = std::move(cache);
}

std::shared_ptr<tessaline::Logger> QuickActionService::logger() const {
    std::lock_guard lock(mutex_);
    return logger_;
}

void QuickActionService::setLogger(std::shared_ptr<tessaline::Logger> logger) {
    std::lock_guard lock(mutex_);
    logger_ = std::move(logger);
}

std::string QuickActionService::cacheKey(QuickActionRequestType requestType, const std::string& objectApiName) {
    // The lookup in fetchCachedQuickActionsForType and the save in handleAnswer both build their
    // key here; a changed format would make bodies saved earlier unreachable.
    return std::string(rawValue(requestType)) + objectApiName;
}

std::string QuickActionService::masterLayoutQuery(const std::string& objectApiName) {
    return "SELECT ActionListContext, ApiName, IconHeight, IconUrl, Id, Label, PrimaryColor, Subtype, Type "
           "FROM PlatformAction WHERE ActionListContext = 'Record' AND SourceEntity = " +
           quotedLiteral(objectApiName);
}

std::optional<tessaline::NetRequest> QuickActionService::getRequestForType(QuickActionRequestType requestType,
                                                                           const std::string& objectApiName) const {
    // Percent-encoding leaves dots unchanged, so "." and ".." would remain path navigation in the
    // `All` URL. The check stands before the branch and so applies to both request types.
    if (objectApiName.empty() || objectApiName == "." || objectApiName == "..") return std::nullopt;
    URLComponents components;
    if (requestType == QuickActionRequestType::All) {
        // The name is encoded before it is joined to the path, hence the setter for already
        // encoded text: "a/b" goes in as the one segment "a%2Fb", not as two segments.
        components.setPercentEncodedPath(std::string(Constants::BaseAPI) + "/kobjects/" +
                                         platform::foundation::percentEncode(objectApiName, URLPosition::pathSegment) +
                                         "/quickActions");
    } else {
        components.path = std::string(Constants::BaseAPI) + "/query";
        // Two layers of quoting apply: masterLayoutQuery escapes the name for the query language,
        // and the query item carries the whole query text as the value of "q".
        components.setQueryItems({{"q", masterLayoutQuery(objectApiName)}});
    }
    auto url = components.url();
    if (!url) return std::nullopt;
    URLRequest urlRequest(std::move(*url), URLRequest::CachePolicy::useProtocolCachePolicy, 60.0);
    urlRequest.setHTTPMethod("GET");
    tessaline::NetRequest request(std::move(urlRequest));
    request.requiresAuthentication = true;
    return request;
}

std::optional<std::vector<QuickAction>> QuickActionService::fetchCachedQuickActionsForType(
    QuickActionRequestType requestType, const std::string& objectApiName) const {
    // Working on a local shared_ptr means mutex_ is not held during the load or the decoding.
    auto cache = this->cache();
    if (!cache) return std::nullopt;
    auto data = cache->load(cacheKey(requestType, objectApiName));
    if (!data) return std::nullopt;
    // The cache holds raw bodies, so the list is decoded and filtered anew on each call. An empty
    // list here means that a body was found but gave no matching action.
    return processResponse(requestType, *data, objectApiName);
}

std::vector<QuickAction> QuickActionService::processResponse(QuickActionRequestType requestType, const Data& data,
                                                             const std::string& objectApiName) const {
    return requestType == QuickActionRequestType::All ? processAllQuickActionsResponse(data, objectApiName)
                                                      : processMasterLayoutQuickActionsResponse(data, objectApiName);
}

std::vector<QuickAction> QuickActionService::processAllQuickActionsResponse(const Data& data,
                                                                            const std::string& objectApiName) const {
    std::vector<KObjectAction> actions;
    // Invalid JSON, a wrong outer shape and a failed element conversion all end in the one
    // handler. The vector is converted as a whole, so one element that throws discards the entire
    // answer.
    try {
        JSON json = parseBody(data);
        if (!json.is_array()) throw DecodingFailure("Expected an array of quick actions.");
        actions = json.get<std::vector<KObjectAction>>();
    } catch (const std::exception& error) {
        if (auto logger = this->logger()) {
            logger->log(std::string("Failed to decode AllQAs with ") + error.what(), tessaline::LogLevel::error);
        }
        return {};
    }
    std::vector<QuickAction> quickActions;
    for (const auto& action : actions) {
        // Both conditions must hold: for "Account", a web component named "Case.New" is dropped,
        // and so is "Account.New" when its type lacks the prefix.
        if (!startsWith(action.type, kWebComponentPrefix) || !belongsToObject(action.name, objectApiName)) continue;
        // A braced list of pairs that begin with text becomes a JSON object, so this is one key
        // with the label as its value, not a nested array.
        JSON attributes = {{std::string(rawValue(QuickActionAttributes::label)), action.label}};
        quickActions.emplace_back(action.name, std::move(attributes), std::nullopt, std::nullopt,
                                  tessaline::AnyDestination());
    }
    return quickActions;
}

std::vector<QuickAction> QuickActionService::processMasterLayoutQuickActionsResponse(
    const Data& data, const std::string& objectApiName) const {
    QuickActionResponseXoqlResponse response;
    try {
        JSON json = parseBody(data);
        // Checked before the conversion so that a body of another shape is logged with this plain
        // reason.
        if (!json.is_object()) throw DecodingFailure("Expected an object with records.");
        response = json.get<QuickActionResponseXoqlResponse>();
    } catch (const std::exception& error) {
        if (auto logger = this->logger()) {
            logger->log(std::string("Failed to decode MasterLayoutQAs with ") + error.what(),
                        tessaline::LogLevel::error);
        }
        return {};
    }
    std::vector<QuickAction> quickActions;
    for (const auto& row : response.records) {
        // The subtype is optional, so its presence is tested before it is dereferenced; a row
        // without one is skipped.
        if (!row.subType || !startsWith(*row.subType, kWebComponentPrefix) ||
            !belongsToObject(row.name, objectApiName)) {
            continue;
        }
        JSON attributes = JSON::object();
        attributes[std::string(rawValue(QuickActionAttributes::label))] = row.label;
        // Absent values are encoded differently by key: the image URL and the icon sizes become
        // empty strings, while the primary colour becomes null. Readers of the attributes have to
        // accept both forms.
        attributes[std::string(rawValue(QuickActionAttributes::imageURL))] = row.iconURL.value_or("");
        attributes[std::string(rawValue(QuickActionAttributes::primaryColor))] =
            row.primaryColor ? JSON(*row.primaryColor) : JSON(nullptr);
        attributes[std::string(rawValue(QuickActionAttributes::iconWidth))] = optionalIntegerOrEmptyText(row.iconWidth);
        attributes[std::string(rawValue(QuickActionAttributes::iconHeight))] =
            optionalIntegerOrEmptyText(row.iconHeight);
        quickActions.emplace_back(row.name, std::move(attributes), std::nullopt, std::nullopt,
                                  tessaline::AnyDestination());
    }
    return quickActions;
}

void QuickActionService::fetchQuickActions(const std::vector<std::string>& objectApiNames,
                                           QuickActionRequestType requestType, bool useCacheIfAvailable,
                                           Callback callback) {
    auto call = std::make_shared<FetchCall>();
    auto group = std::make_shared<platform::dispatch::DispatchGroup>();
    // Completions hold the service weakly so that a pending request does not keep it alive. If no
    // shared_ptr owns the service, this pointer is empty and every answer is treated as arriving
    // after the service is gone.
    std::weak_ptr<QuickActionService> weakSelf = weak_from_this();
    for (const auto& name : objectApiNames) {
        auto request = getRequestForType(requestType, name);
        // The request is built before the cache is consulted, so an unusable name fails the call
        // even in cache mode. Requests already sent for earlier names still run and may fill the
        // cache, but no notify has been registered, so the callback is not called a second time.
        if (!request) {
            callback(Result<QuickActionFetchResult>::failure(
                platform::foundation::makeError(PrimingError(PrimingError::Kind::failedToObtainQuickActions))));
            return;
        }
        if (useCacheIfAvailable) {
            auto cached = fetchCachedQuickActionsForType(requestType, name);
            // An empty cached list is not accepted as an answer, since it may also come from a
            // body that did not decode; the name then goes to the network.
            if (cached && !cached->empty()) {
                // Completions of requests sent for earlier names may already be writing to the
                // same map.
                std::lock_guard lock(call->mutex);
                call->result.quickActions.insert_or_assign(name, std::move(*cached));
                call->result.servedFromCache = true;
                continue;
            }
        }
        auto network = this->network();
        // Without a network the name simply gets no entry, and the call can still succeed with the
        // other names.
        if (!network) continue;
        // Entering has to precede the send: a completion that runs at once would otherwise leave a
        // group that was never entered.
        group->enter();
        network->sendRequest(*request, answerOnce(weakSelf, call, group, requestType, name));
    }
    // Registered after the loop, so early answers cannot end the call while requests are still
    // being sent. With three names of which one is cached, the group is entered twice and the
    // block waits for two leaves; with none entered it is queued right away. The callback is moved
    // only here because the loop may still need it for a failure.
    group->notify(platform::dispatch::DispatchQueue::main(), [call, callback = std::move(callback)] {
        std::unique_lock lock(call->mutex);
        if (call->error) {
            auto error = call->error;
            // The mutex is released before the callback on both paths, so the caller's code never
            // runs under it.
            lock.unlock();
            callback(Result<QuickActionFetchResult>::failure(std::move(error)));
            return;
        }
        auto result = std::move(call->result);
        lock.unlock();
        callback(Result<QuickActionFetchResult>::success(std::move(result)));
    });
}

tessaline::Network::SendRequestCompletion QuickActionService::answerOnce(
    const std::weak_ptr<QuickActionService>& weakSelf, const std::shared_ptr<FetchCall>& call,
    const std::shared_ptr<platform::dispatch::DispatchGroup>& group, QuickActionRequestType requestType,
    const std::string& objectApiName) {
    auto dropped = [weakSelf, call, group] {
        if (weakSelf.expired()) return;
        {
            // The inner scope ends the lock before leave(), which may let the final block start,
            // and that block takes the same mutex.
            std::lock_guard lock(call->mutex);
            call->error = platform::foundation::makeError(PrimingError(PrimingError::Kind::failedToObtainQuickActions));
        }
        group->leave();
    };
    // Of the two functions, the first handles an actual answer and the second a completion
    // destroyed without being called. The HTTP response parameter is unnamed because the outcome
    // rests on data and error alone.
    return platform::dispatch::OnceCallback<void(std::optional<Data>, ErrorPtr, std::optional<HTTPURLResponse>)>(
               [weakSelf, call, group, requestType, objectApiName](std::optional<Data> data, ErrorPtr error,
                                                                   std::optional<HTTPURLResponse>) {
                   // The answer has to be stored before leave(), since the last leave releases the
                   // block that reads the result.
                   handleAnswer(weakSelf, call, requestType, objectApiName, std::move(data), std::move(error));
                   group->leave();
               },
               std::move(dropped))
        .share();
}

void QuickActionService::handleAnswer(const std::weak_ptr<QuickActionService>& weakSelf,
                                      const std::shared_ptr<FetchCall>& call, QuickActionRequestType requestType,
                                      const std::string& objectApiName, std::optional<Data> data, ErrorPtr error) {
    // Error and data are handled independently: an answer with both still has its list stored and
    // its body saved, yet the call ends in failure. An answer with neither leaves the name without
    // an entry.
    if (error) {
        std::lock_guard lock(call->mutex);
        call->error = std::move(error);
    }
    if (data) {
        auto self = weakSelf.lock();
        if (!self) {
            std::lock_guard lock(call->mutex);
            // Without the service the body cannot be decoded, so the name ends up absent, even if
            // the same name listed twice had stored a list before.
            call->result.quickActions.erase(objectApiName);
        } else {
            // Decoding runs outside the lock so that answers on other threads wait only for the
            // map update. For a repeated name the list stored last wins.
            auto quickActions = self->processResponse(requestType, *data, objectApiName);
            {
                std::lock_guard lock(call->mutex);
                call->result.quickActions.insert_or_assign(objectApiName, std::move(quickActions));
            }
            // Saved whether or not the call asked for cached lists, so a forced fetch also
            // refreshes what later calls read.
            if (auto cache = self->cache()) cache->save(*data, cacheKey(requestType, objectApiName));
        }
    }
}

}  // namespace pellimore
