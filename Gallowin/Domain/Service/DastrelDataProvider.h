// The registry service "DataProvider" (version 1) through which native components read records: one
// record with chosen fields, the description of one object type, and lists of records selected by a
// GraphQL query. It owns no data and no cache: every operation is exactly one adapter call of the
// worker's record data service ("getRecord", "getObjectInfo" or "graphql"), reached through the
// runtime service manager's GallowinRequesting.
//
// Every call carries a request context: the cache policy mapped from the RavenselCachePolicy
// (cacheAndNetwork -> stale-while-revalidate with the largest stale duration, networkOnly -> no-cache,
// cacheOnly -> only-if-cached), no priority, and the observability context of the transaction when the
// child-context provider (held weakly) knows one. Forms without a cache policy use cacheAndNetwork.
//
// Outcomes of every operation: DastrelServiceMissingError when the provider has no GallowinRequesting
// (nothing is sent) or is handed no data service; the data service's own error unchanged when the
// adapter fails; DastrelDataProviderAdapterError when an answer does not convert; for list queries
// built from a QueryData, GraphQLNameError before anything is sent when a name fails the grammar.
//
// Thread safety: every operation may be called from any thread and any number may be outstanding.
// Completions run exactly once, on the thread the data service calls back on (its callback queue), or
// on the calling thread when the operation fails before anything is sent. The publisher forms start
// their work when they are made and REQUIRE the provider to be held by std::shared_ptr.
#pragma once

#include "Gallowin/Domain/Service/GallowinRequesting.h"
#include "Gallowin/Export.h"
#include "Dastrel/Sources/Core/AdapterAnswer.h"
#include "Dastrel/Sources/Core/AdapterResult.h"
#include "Dastrel/Sources/Core/CachePolicy.h"
#include "Dastrel/Sources/CumulexPluginDastrel/NetworkAdapter/ObservabilityContext.h"
#include "Platform/Reactive/Publisher.h"
#include "Ravensel/Providers/DataProvider/DataProvider.h"
#include "Skelmira/O11yChildContextProvider.h"
#include "Tessaline/Service.h"
#include "Tessaline/ServiceIdentifier.h"

#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace gallowin {

class GALLOWIN_EXPORT DastrelDataProvider : public tessaline::Service,
                                            public ravensel::DataProvider,
                                            public std::enable_shared_from_this<DastrelDataProvider> {
public:
    struct Constants {
        static constexpr const char* GRAPHQL_ADAPTER = "graphql";
        static constexpr const char* GET_RECORD_ADAPTER = "getRecord";
        static constexpr const char* GET_OBJECT_INFO_ADAPTER = "getObjectInfo";
    };

    // ("DataProvider", 1).
    static tessaline::ServiceIdentifier serviceIdentifier();

    // Unconfigured: no GallowinRequesting until configure or configureWithService. Never fails.
    explicit DastrelDataProvider(const std::shared_ptr<skelmira::O11yChildContextProvider>& o11yChildContextProvider = {});
    DastrelDataProvider(const DastrelDataProvider&) = delete;
    DastrelDataProvider& operator=(const DastrelDataProvider&) = delete;

    std::shared_ptr<GallowinRequesting> vsdkServiceRequesting() const;
    void setVsdkServiceRequesting(std::shared_ptr<GallowinRequesting> service);
    // Null once the provider given at construction is gone.
    std::shared_ptr<skelmira::O11yChildContextProvider> o11yChildContextProvider() const;
    void setO11yChildContextProvider(const std::shared_ptr<skelmira::O11yChildContextProvider>& provider);

    // Keeps the registry's ("GallowinManager", 1) when it is a GallowinRequesting; in every other case
    // (no service provider, no such service, another kind) the provider becomes unconfigured.
    void configure(std::shared_ptr<tessaline::PlatformAPI> platformAPI) override;
    // Replaces the GallowinRequesting; null makes the provider unconfigured.
    void configureWithService(std::shared_ptr<GallowinRequesting> service);

    // One record through "getRecord" with the config {"recordId", "fields": ["<Type>.<Field>", ...]},
    // converted by recordRepresentation (RVLModelExtensions).
    void record(const std::string& objectType, const std::string& recordId, const std::vector<std::string>& fields,
                ravensel::RavenselCachePolicy cachePolicy, const std::optional<std::string>& transactionId,
                Completion<ravensel::RecordRepresentation> completion) override;
    void record(const std::string& objectType, const std::string& recordId, const std::vector<std::string>& fields,
                const std::optional<std::string>& transactionId, Completion<ravensel::RecordRepresentation> completion);
    platform::reactive::Publisher<ravensel::RecordRepresentation> recordPublisher(
        const std::string& objectType, const std::string& recordId, const std::vector<std::string>& fields,
        ravensel::RavenselCachePolicy cachePolicy, const std::optional<std::string>& transactionId);
    platform::reactive::Publisher<ravensel::RecordRepresentation> recordPublisher(
        const std::string& objectType, const std::string& recordId, const std::vector<std::string>& fields,
        const std::optional<std::string>& transactionId);

    // An object type's description through "getObjectInfo" with the config {"objectApiName"}, converted
    // by objectRepresentation (RVLModelExtensions).
    void objectInfo(const std::string& objectType, ravensel::RavenselCachePolicy cachePolicy,
                    const std::optional<std::string>& transactionId,
                    Completion<ravensel::ObjectRepresentation> completion) override;
    void objectInfo(const std::string& objectType, const std::optional<std::string>& transactionId,
                    Completion<ravensel::ObjectRepresentation> completion);
    platform::reactive::Publisher<ravensel::ObjectRepresentation> objectInfoPublisher(
        const std::string& objectType, const std::optional<std::string>& transactionId);

    // The list query's GraphQL document (graphql::buildQuery) sent as query(graphQL, ...).
    void query(const ravensel::QueryData& query, ravensel::RavenselCachePolicy cachePolicy,
               const std::optional<std::string>& transactionId, Completion<kestrimo::FreeJSONObject> completion) override;
    // The GraphQL text, as plain text, through "graphql" with the config {"query", "variables": {}}; the
    // answer map is handed back unchanged (JSON nulls aside, which a FreeJSONObject leaves out).
    void query(const std::string& graphQL, ravensel::RavenselCachePolicy cachePolicy,
               const std::optional<std::string>& transactionId, Completion<kestrimo::FreeJSONObject> completion);
    void query(const std::string& graphQL, const std::optional<std::string>& transactionId,
               Completion<kestrimo::FreeJSONObject> completion);
    platform::reactive::Publisher<kestrimo::FreeJSONObject> queryPublisher(
        const std::string& graphQL, ravensel::RavenselCachePolicy cachePolicy,
        const std::optional<std::string>& transactionId);
    platform::reactive::Publisher<kestrimo::FreeJSONObject> queryPublisher(
        const std::string& graphQL, const std::optional<std::string>& transactionId);

    // The record data service's policy for a component's policy.
    static dastrel::CachePolicy dastrelCachePolicy(ravensel::RavenselCachePolicy rvlCachePolicy);
    // The observability context of the transaction: none without a transaction id, without a live
    // child-context provider, or when that provider has no context for it.
    std::optional<dastrel::ObservabilityContext> observabilityContext(
        const std::optional<std::string>& transactionId) const;

private:
    // Sends one adapter call with the request context of `cachePolicy` and `transactionId`. The answer
    // comes unmapped when the data service hands answers over so, else as its mapped result.
    void invoke(const char* adapterId, std::string config, ravensel::RavenselCachePolicy cachePolicy,
                const std::optional<std::string>& transactionId, dastrel::AdapterAnswerCallback callback);

    mutable std::mutex mutex_;
    std::shared_ptr<GallowinRequesting> vsdkServiceRequesting_;
    std::weak_ptr<skelmira::O11yChildContextProvider> o11yChildContextProvider_;
};

}  // namespace gallowin
