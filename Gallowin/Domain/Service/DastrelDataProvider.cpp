/*
 * Turns record, object-type and list-query requests into a JSON config string and sends it through
 * invoke, which pairs it with a request context and passes it to the data service that the current
 * GallowinRequesting supplies. Answers come back as a dastrel::AdapterAnswer and are converted by
 * converted or queryAnswer before the caller's completion runs. The publisher forms wrap the
 * callback forms and pass the future's promise as the completion. The shared state is two
 * pointers, reached through accessors that take the mutex just to copy or replace one, so no lock
 * is held across an adapter call.
 */
#include "Gallowin/Domain/Service/DastrelDataProvider.h"

#include "Corvessa/Instrumentation/ObservabilityContextConversion.h"
#include "Dastrel/Sources/Core/AdapterAnswerProviding.h"
#include "Dastrel/Sources/Core/DataServiceProtocol.h"
#include "Gallowin/Domain/Service/DastrelDataProviderServiceError.h"
#include "Gallowin/Domain/Service/GraphQLListQuery.h"
#include "Gallowin/Domain/Service/GraphQLNameError.h"
#include "Gallowin/Domain/Service/RVLModelExtensions/ObjectRepresentationFromDastrel.h"
#include "Gallowin/Domain/Service/RVLModelExtensions/RecordRepresentationFromDastrel.h"
#include "Kestrimo/UVM/EncodingError.h"
#include "Kestrimo/UVM/FreeJSONCoding.h"
#include "Kestrimo/UVM/FreeJSONText.h"
#include "Platform/Foundation/JSON.h"
#include "Platform/Reactive/Future.h"
#include "Tessaline/PlatformAPI.h"
#include "Tessaline/ServiceProvider.h"

#include <limits>

namespace gallowin {
namespace {

using platform::foundation::ErrorPtr;
using platform::foundation::Result;
using ErrorKind = DastrelDataProviderServiceError::Kind;

ErrorPtr providerError(ErrorKind kind) { return platform::foundation::makeError(DastrelDataProviderServiceError(kind)); }

// Shaped as an adapter result, not a Result<T>, so that invoke can report it through the same
// callback as a real answer; converted then passes the error on unchanged.
dastrel::AdapterResult missingService() {
    return dastrel::AdapterResult::failure(providerError(ErrorKind::DastrelServiceMissingError));
}

// The success value converted by `convert`, DastrelDataProviderAdapterError when it gives nothing, or
// the adapter's failure unchanged.
template <class T, class Convert>
Result<T> converted(const dastrel::AdapterResult& result, Convert convert) {
    // This test has to come before value(), since a failed result has no value to convert.
    if (result.isFailure()) return Result<T>::failure(result.error());
    auto value = convert(result.value());
    // `convert` gives something that can be tested and dereferenced, such as the optional from
    // answerMap. Why it came back empty is not kept: the caller sees just the adapter error.
    if (!value) return Result<T>::failure(providerError(ErrorKind::DastrelDataProviderAdapterError));
    return Result<T>::success(std::move(*value));
}

std::optional<kestrimo::FreeJSONObject> answerMap(const platform::foundation::JSON& data) {
    // An answer that is an array, a string or null, such as [1,2], gives nullopt, which converted
    // reports as DastrelDataProviderAdapterError.
    if (!data.is_object()) return std::nullopt;
    return kestrimo::FreeJSONCoding::decodeObject(data);
}

// A query's "data" object read once, straight from the library's answer text; any other answer (a
// failure, no "data" object) as its mapped result gives it.
Result<kestrimo::FreeJSONObject> queryAnswer(dastrel::AdapterAnswer answer) {
    // The direct path: each check that does not hold falls through to the mapped result below, so
    // a surprise in the text is never reported as an error from here.
    if (const auto* text = answer.answerText()) {
        if (auto object = kestrimo::parseFreeJSONObject(*text)) {
            // The text {"data":{"a":1}} yields {"a":1}. The text {"errors":[]} has no "data" entry
            // and goes on to the mapped result.
            if (auto data = object->find("data"); data != object->end()) {
                if (auto map = data->second.takeObjectValue()) {
                    return Result<kestrimo::FreeJSONObject>::success(std::move(*map));
                }
            }
        }
    }
    // Consumes the answer, which is possible here because the pointer to its text is no longer in
    // use. A failed answer keeps its own error; a successful one still has to be an object to pass
    // answerMap.
    return converted<kestrimo::FreeJSONObject>(std::move(answer).result(), answerMap);
}

// A publisher whose work starts now: `start` runs with the provider and the promise, or the promise
// fails with DastrelServiceMissingError when the provider is gone.
template <class T, class Start>
platform::reactive::Publisher<T> startedPublisher(const std::weak_ptr<DastrelDataProvider>& weakProvider, Start start) {
    // Capturing by reference relies on the Future running this closure before its constructor
    // returns. `start` and the caller's arguments behind it are references too and may be gone
    // afterwards, so nothing here may be deferred.
    return platform::reactive::Future<T>([&](typename platform::reactive::Future<T>::Promise promise) {
               // The strong pointer holds the provider just while `start` runs. An answer that
               // arrives later does not need it, because the completions built below capture no
               // provider.
               auto provider = weakProvider.lock();
               if (!provider) return promise(Result<T>::failure(providerError(ErrorKind::DastrelServiceMissingError)));
               start(*provider, std::move(promise));
           })
        .publisher();
}

}  // namespace

tessaline::ServiceIdentifier DastrelDataProvider::serviceIdentifier() { return {"DataProvider", 1}; }

DastrelDataProvider::DastrelDataProvider(const std::shared_ptr<skelmira::O11yChildContextProvider>& o11yChildContextProvider)
    : o11yChildContextProvider_(o11yChildContextProvider) {}

std::shared_ptr<GallowinRequesting> DastrelDataProvider::vsdkServiceRequesting() const {
    // The caller gets its own strong copy, so a request that is already using the service keeps
    // that instance even if another thread replaces it meanwhile.
    std::lock_guard lock(mutex_);
    return vsdkServiceRequesting_;
}

void DastrelDataProvider::setVsdkServiceRequesting(std::shared_ptr<GallowinRequesting> service) {
    std::lock_guard lock(mutex_);
    vsdkServiceRequesting_ = std::move(service);
}

std::shared_ptr<skelmira::O11yChildContextProvider> DastrelDataProvider::o11yChildContextProvider() const {
    std::lock_guard lock(mutex_);
    // Turns the weak pointer into a strong one, so the context provider cannot vanish while the
    // caller uses it.
    return o11yChildContextProvider_.lock();
}

void DastrelDataProvider::setO11yChildContextProvider(const std::shared_ptr<skelmira::O11yChildContextProvider>& provider) {
    std::lock_guard lock(mutex_);
    o11yChildContextProvider_ = provider;
}

void DastrelDataProvider::configure(std::shared_ptr<tessaline::PlatformAPI> platformAPI) {
    // Starts null and is stored at the end whatever the lookup found, so configuring again with a
    // platform that lacks the service drops the earlier one.
    std::shared_ptr<GallowinRequesting> manager;
    if (auto services = platformAPI ? platformAPI->serviceProvider() : nullptr) {
        manager = services->service<GallowinRequesting>({"GallowinManager", 1});
    }
    setVsdkServiceRequesting(std::move(manager));
}

void DastrelDataProvider::configureWithService(std::shared_ptr<GallowinRequesting> service) {
    setVsdkServiceRequesting(std::move(service));
}

dastrel::CachePolicy DastrelDataProvider::dastrelCachePolicy(ravensel::RavenselCachePolicy rvlCachePolicy) {
    // There is no default label, so a compiler can warn when an enumerator is added without a
    // mapping.
    switch (rvlCachePolicy) {
        case ravensel::RavenselCachePolicy::cacheAndNetwork:
            // With the largest int64 value as the stale duration, a cached entry does not become
            // too old to be served while a fresh one is fetched.
            return dastrel::CachePolicy::staleWhileRevalidate(std::numeric_limits<std::int64_t>::max());
        case ravensel::RavenselCachePolicy::networkOnly: return dastrel::CachePolicy::noCache();
        case ravensel::RavenselCachePolicy::cacheOnly: return dastrel::CachePolicy::onlyIfCached();
    }
    // Reached just for a value outside the three enumerators; it is then treated like networkOnly.
    return dastrel::CachePolicy::noCache();
}

std::optional<dastrel::ObservabilityContext> DastrelDataProvider::observabilityContext(
    const std::optional<std::string>& transactionId) const {
    // Fetched once into a local, so the null test and the context call below see the same live
    // object.
    auto provider = o11yChildContextProvider();
    if (!transactionId || !provider) return std::nullopt;
    auto context = provider->context(*transactionId);
    if (!context) return std::nullopt;
    return corvessa::observabilityContext(*context);
}

void DastrelDataProvider::invoke(const char* adapterId, std::string config, ravensel::RavenselCachePolicy cachePolicy,
                                 const std::optional<std::string>& transactionId,
                                 dastrel::AdapterAnswerCallback callback) {
    // Built on the calling thread before the service is requested, so the observability context is
    // the one the transaction has at the time of the call, not when the data service turns up.
    dastrel::AdapterRequestContext context{dastrelCachePolicy(cachePolicy), std::nullopt,
                                           observabilityContext(transactionId)};
    auto requesting = vsdkServiceRequesting();
    if (!requesting) {
        // The callback runs here before invoke returns, so a caller must not hold a lock that its
        // completion also takes.
        return callback(dastrel::AdapterAnswer(missingService()));
    }
    // Everything is captured by value because the data service may be handed over after invoke has
    // returned. `this` is not captured, so the provider may be destroyed while a call is
    // outstanding.
    requesting->requestDataService([adapter = std::string(adapterId), config = std::move(config),
                                    context = std::move(context),
                                    callback = std::move(callback)](auto dataService, auto /*error*/) {
        // The accompanying error is ignored: a null service is reported as
        // DastrelServiceMissingError whatever the reason. GallowinManager, for one, passes a null
        // error together with whatever its worker holds.
        if (!dataService) return callback(dastrel::AdapterAnswer(missingService()));
        // A service with this interface hands over the answer itself, which lets queryAnswer read
        // its text directly. For others the mapped result is wrapped below, so the callback
        // receives one type either way.
        if (auto* answering = dynamic_cast<dastrel::AdapterAnswerProviding*>(dataService.get())) {
            return answering->invokeAdapterForAnswer(adapter, config, context, callback);
        }
        // The callback is copied into this closure because the enclosing one is not mutable and
        // cannot move its captures out.
        dataService->invokeAdapter(adapter, config, context, [callback](dastrel::AdapterResult result) {
            callback(dastrel::AdapterAnswer(std::move(result)));
        });
    });
}

void DastrelDataProvider::record(const std::string& objectType, const std::string& recordId,
                                 const std::vector<std::string>& fields, ravensel::RavenselCachePolicy cachePolicy,
                                 const std::optional<std::string>& transactionId,
                                 Completion<ravensel::RecordRepresentation> completion) {
    // ordered_json writes keys in the order given here, so equal requests produce identical text.
    // With no fields, an empty array is sent.
    nlohmann::ordered_json config{{"recordId", recordId}, {"fields", nlohmann::ordered_json::array()}};
    // Each name is qualified by the object type: type "Account" with fields "Name" and "Id" gives
    // ["Account.Name","Account.Id"]. Names are neither checked nor deduplicated, and their order
    // is kept.
    for (const auto& field : fields) config["fields"].push_back(objectType + "." + field);
    invoke(Constants::GET_RECORD_ADAPTER, config.dump(), cachePolicy, transactionId,
           [completion = std::move(completion)](dastrel::AdapterAnswer answer) {
               completion(converted<ravensel::RecordRepresentation>(std::move(answer).result(), recordRepresentation));
           });
}

void DastrelDataProvider::record(const std::string& objectType, const std::string& recordId,
                                 const std::vector<std::string>& fields, const std::optional<std::string>& transactionId,
                                 Completion<ravensel::RecordRepresentation> completion) {
    record(objectType, recordId, fields, ravensel::RavenselCachePolicy::cacheAndNetwork, transactionId,
           std::move(completion));
}

platform::reactive::Publisher<ravensel::RecordRepresentation> DastrelDataProvider::recordPublisher(
    const std::string& objectType, const std::string& recordId, const std::vector<std::string>& fields,
    ravensel::RavenselCachePolicy cachePolicy, const std::optional<std::string>& transactionId) {
    // weak_from_this gives an empty pointer for an object not owned by a shared_ptr, where
    // shared_from_this would throw; the publisher then fails with DastrelServiceMissingError.
    return startedPublisher<ravensel::RecordRepresentation>(weak_from_this(), [&](auto& provider, auto promise) {
        // The promise is itself the completion, so the publisher delivers exactly the result the
        // callback form would report.
        provider.record(objectType, recordId, fields, cachePolicy, transactionId, std::move(promise));
    });
}

platform::reactive::Publisher<ravensel::RecordRepresentation> DastrelDataProvider::recordPublisher(
    const std::string& objectType, const std::string& recordId, const std::vector<std::string>& fields,
    const std::optional<std::string>& transactionId) {
    return recordPublisher(objectType, recordId, fields, ravensel::RavenselCachePolicy::cacheAndNetwork,
                           transactionId);
}

void DastrelDataProvider::objectInfo(const std::string& objectType, ravensel::RavenselCachePolicy cachePolicy,
                                     const std::optional<std::string>& transactionId,
                                     Completion<ravensel::ObjectRepresentation> completion) {
    const nlohmann::ordered_json config{{"objectApiName", objectType}};
    // Same path as record, with another adapter name and converter; a failure keeps the service's
    // error here too.
    invoke(Constants::GET_OBJECT_INFO_ADAPTER, config.dump(), cachePolicy, transactionId,
           [completion = std::move(completion)](dastrel::AdapterAnswer answer) {
               completion(converted<ravensel::ObjectRepresentation>(std::move(answer).result(), objectRepresentation));
           });
}

void DastrelDataProvider::objectInfo(const std::string& objectType, const std::optional<std::string>& transactionId,
                                     Completion<ravensel::ObjectRepresentation> completion) {
    objectInfo(objectType, ravensel::RavenselCachePolicy::cacheAndNetwork, transactionId, std::move(completion));
}

platform::reactive::Publisher<ravensel::ObjectRepresentation> DastrelDataProvider::objectInfoPublisher(
    const std::string& objectType, const std::optional<std::string>& transactionId) {
    return startedPublisher<ravensel::ObjectRepresentation>(weak_from_this(), [&](auto& provider, auto promise) {
        provider.objectInfo(objectType, transactionId, std::move(promise));
    });
}

void DastrelDataProvider::query(const ravensel::QueryData& query, ravensel::RavenselCachePolicy cachePolicy,
                                const std::optional<std::string>& transactionId,
                                Completion<kestrimo::FreeJSONObject> completion) {
    // Declared outside the try block so that just the building is guarded; an exception thrown
    // while sending is not mistaken for a bad query.
    std::string document;
    try {
        document = graphql::buildQuery(query);
    } catch (const GraphQLNameError& error) {
        // Both handlers copy the concrete exception type into the result, so a caller can tell a
        // bad name from an encoding failure. The completion then runs before query returns, and
        // nothing is sent.
        return completion(Result<kestrimo::FreeJSONObject>::failure(platform::foundation::makeError(error)));
    } catch (const kestrimo::EncodingError& error) {
        return completion(Result<kestrimo::FreeJSONObject>::failure(platform::foundation::makeError(error)));
    }
    // `this->` is needed because the parameter named query hides the member functions of that
    // name.
    this->query(document, cachePolicy, transactionId, std::move(completion));
}

void DastrelDataProvider::query(const std::string& graphQL, ravensel::RavenselCachePolicy cachePolicy,
                                const std::optional<std::string>& transactionId,
                                Completion<kestrimo::FreeJSONObject> completion) {
    // The GraphQL text becomes a JSON string value, so dump escapes it: { a(b: "c") } is sent as
    // "{ a(b: \"c\") }". No variables are passed, so values have to be written into the text
    // itself.
    const nlohmann::ordered_json config{{"query", graphQL}, {"variables", nlohmann::ordered_json::object()}};
    invoke(Constants::GRAPHQL_ADAPTER, config.dump(), cachePolicy, transactionId,
           [completion = std::move(completion)](dastrel::AdapterAnswer answer) {
               // Uses queryAnswer instead of converted, so that the answer text is read directly
               // when the service provides it.
               completion(queryAnswer(std::move(answer)));
           });
}

void DastrelDataProvider::query(const std::string& graphQL, const std::optional<std::string>& transactionId,
                                Completion<kestrimo::FreeJSONObject> completion) {
    query(graphQL, ravensel::RavenselCachePolicy::cacheAndNetwork, transactionId, std::move(completion));
}

platform::reactive::Publisher<kestrimo::FreeJSONObject> DastrelDataProvider::queryPublisher(
    const std::string& graphQL, ravensel::RavenselCachePolicy cachePolicy,
    const std::optional<std::string>& transactionId) {
    // The arguments are captured by reference, which holds because startedPublisher calls this
    // closure before it returns.
    return startedPublisher<kestrimo::FreeJSONObject>(weak_from_this(), [&](auto& provider, auto promise) {
        provider.query(graphQL, cachePolicy, transactionId, std::move(promise));
    });
}

platform::reactive::Publisher<kestrimo::FreeJSONObject> DastrelDataProvider::queryPublisher(
    const std::string& graphQL, const std::optional<std::string>& transactionId) {
    return queryPublisher(graphQL, ravensel::RavenselCachePolicy::cacheAndNetwork, transactionId);
}

}  // namespace gallowin
