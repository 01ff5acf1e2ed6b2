// How native code runs the adapters of the record-data library in the worker. Every callback receives
// one AdapterResult; invoke callbacks are called exactly once, subscription callbacks once per
// snapshot. Implementations: DataService (over the worker) and BatchingDataService (records calls
// until the worker is ready); callers never see which one they hold.
//
// Thread safety: every operation may be called from any thread; the implementation names the thread
// callbacks run on. The future and publisher forms REQUIRE the service to be held by std::shared_ptr.
#pragma once

#include "Dastrel/Export.h"
#include "Dastrel/Sources/Core/AdapterRequestContext.h"
#include "Dastrel/Sources/Core/AdapterResult.h"
#include "Dastrel/Sources/Core/CreateContentDocumentAndVersionConfig.h"
#include "Dastrel/Sources/Core/CreateContentVersionConfig.h"
#include "Dastrel/Sources/Core/DataServiceProtocolDeprecated.h"
#include "Platform/Reactive/Future.h"
#include "Platform/Reactive/Publisher.h"

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

namespace dastrel {

using Metadata = std::map<std::string, std::string>;

class DASTREL_EXPORT DataServiceProtocol : public DataServiceProtocolDeprecated,
                                           public std::enable_shared_from_this<DataServiceProtocol> {
public:
    using DataServiceProtocolDeprecated::executeAdapter;

    // Runs the adapter once.
    virtual void invokeAdapter(const std::string& adapterId, const std::string& config,
                               const std::optional<AdapterRequestContext>& requestContext,
                               AdapterCallback callback) = 0;
    // Runs the adapter once, passing `metadata` beside the configuration.
    virtual void invokeAdapterWithMetadata(const std::string& adapterId, const std::string& config,
                                           const Metadata& metadata, AdapterCallback callback) = 0;
    // Runs the adapter once, replacing the offline draft `draftIdToReplace`.
    virtual void invokeAdapterWithDraftToReplace(const std::string& adapterId, const std::string& config,
                                                 const std::string& draftIdToReplace, AdapterCallback callback) = 0;
    // Keeps the adapter subscribed: `callback` gets every snapshot until the subscription ends. The
    // returned closure ends it; it may be called from any thread, more than once, and before the first
    // answer.
    virtual std::function<void()> subscribeToAdapter(const std::string& adapterId, const std::string& config,
                                                     const std::optional<AdapterRequestContext>& requestContext,
                                                     AdapterCallback callback) = 0;
    // Sets the library's time to live of cached records, in seconds; `completion` runs once the
    // library has taken the value.
    virtual void setUiApiRecordTTL(int ttl, std::function<void()> completion) = 0;
    // The same for cached object metadata.
    virtual void setMetadataTTL(int ttl, std::function<void()> completion) = 0;
    // Uploads a file as a new content document; its bytes go through the binary store.
    virtual void createContentDocumentAndVersion(const CreateContentDocumentAndVersionConfig& config,
                                                 const std::optional<Metadata>& metadata, AdapterCallback callback) = 0;
    // Uploads a file as a new version of an existing content document.
    virtual void createContentVersion(const CreateContentVersionConfig& config, const std::optional<Metadata>& metadata,
                                      AdapterCallback callback) = 0;

    // The same calls without a request context.
    void invokeAdapter(const std::string& adapterId, const std::string& config, AdapterCallback callback);
    std::function<void()> executeAdapter(const std::string& adapterId, const std::string& config,
                                         ExecuteCallback callback);
    std::function<void()> subscribeToAdapter(const std::string& adapterId, const std::string& config,
                                             AdapterCallback callback);

    // Future forms: the call is issued at once, whether or not anybody subscribes.
    platform::reactive::Future<platform::foundation::JSON> invokeAdapterFuture(
        const std::string& adapterId, const std::string& config,
        const std::optional<AdapterRequestContext>& requestContext);
    platform::reactive::Future<platform::foundation::JSON> invokeAdapterWithMetadataFuture(const std::string& adapterId,
                                                                                           const std::string& config,
                                                                                           const Metadata& metadata);
    platform::reactive::Future<platform::foundation::JSON> invokeAdapterWithDraftToReplaceFuture(
        const std::string& adapterId, const std::string& config, const std::string& draftIdToReplace);

    // Publisher form: each subscriber gets its own adapter subscription; successes are values, a
    // failure ends the stream with its error, cancelling ends the adapter subscription.
    platform::reactive::Publisher<platform::foundation::JSON> subscribeToAdapterPublisher(
        const std::string& adapterId, const std::string& config,
        const std::optional<AdapterRequestContext>& requestContext);
};

}  // namespace dastrel
