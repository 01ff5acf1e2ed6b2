// The data service over the record-data library object ("dastrelWorkerApi") of a running worker.
//
// Each call becomes a call of a function of that object, made on the object's script context queue.
// Invokes and subscriptions run as AdapterInvokeOperations on the process-wide SharedPriorityQueue and
// hold a slot until the library's first answer; results are mapped to AdapterResults and delivered on
// the service's serial callback queue ("com.quorvane.data.service.callback-queue"). A watchdog sweeps
// every max(1 s, timeout / 4) on the dispatch clock: a subscription or invoke that stays silent for the
// watchdog time-out gets DataServiceError::executeAdapterTimeout once and frees its queue slot (a
// subscription stays open and still receives later snapshots). An invoke whose script function throws
// fails at once with the exception's text. Calls whose operation starts after the service is gone fail
// with DataServiceError::unknown on the thread that ran the operation.
//
// Construction replays a predecessor's DataServiceState, in one block on the context queue, in this
// order: record TTL, metadata TTL, recorded invokes (each queued as invokeAdapter or its metadata and
// replace-draft siblings, so it takes a slot of the shared priority queue), content uploads,
// subscriptions.
//
// Thread safety: every operation may be called from any thread. Held by std::shared_ptr.
#pragma once

#include "Dastrel/Export.h"
#include "Dastrel/Sources/Core/AdapterAnswerProviding.h"
#include "Dastrel/Sources/Core/DataServiceProtocol.h"
#include "Dastrel/Sources/Core/DataServiceStateProviding.h"
#include "Dastrel/Sources/CumulexPluginDastrel/Binary/BinaryStore.h"
#include "Platform/Dispatch/DispatchQueue.h"
#include "Platform/Dispatch/OperationQueue.h"
#include "Platform/Script/ScriptContext.h"
#include "Platform/Script/ScriptValue.h"

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace dastrel {

class DASTREL_EXPORT DataService final : public DataServiceProtocol,
                                         public DataServiceStateProviding,
                                         public AdapterAnswerProviding {
public:
    static constexpr double defaultWatchdogTimeout = 180.0;

    // Receives the watchdog's line for a silent call (the adapter config is written as "<private>").
    using LogSink = std::function<void(const std::string& line)>;
    // Installs the process-wide sink of the watchdog lines; an empty function restores the default
    // (Dastrel's StoreLog, as events).
    static void setLogSink(LogSink sink);

    // `dastrel` is the worker's record-data library object; its context must outlive the calls that
    // should reach it (later calls fail with DataServiceError::unknown).
    static std::shared_ptr<DataService> create(platform::script::ScriptValue dastrel,
                                               std::shared_ptr<BinaryStore> binaryStore, DataServiceState state,
                                               double watchdogTimeout = defaultWatchdogTimeout);
    DataService(const DataService&) = delete;
    DataService& operator=(const DataService&) = delete;
    ~DataService() override;

    using DataServiceProtocol::executeAdapter;
    using DataServiceProtocol::invokeAdapter;
    using DataServiceProtocol::subscribeToAdapter;

    std::function<void()> executeAdapter(const std::string& adapterId, const std::string& config,
                                         const std::optional<AdapterRequestContext>& requestContext,
                                         ExecuteCallback callback) override;
    void invokeAdapter(const std::string& adapterId, const std::string& config,
                       const std::optional<AdapterRequestContext>& requestContext, AdapterCallback callback) override;
    void invokeAdapterForAnswer(const std::string& adapterId, const std::string& config,
                                const std::optional<AdapterRequestContext>& requestContext,
                                AdapterAnswerCallback callback) override;
    void invokeAdapterWithMetadata(const std::string& adapterId, const std::string& config, const Metadata& metadata,
                                   AdapterCallback callback) override;
    void invokeAdapterWithDraftToReplace(const std::string& adapterId, const std::string& config,
                                         const std::string& draftIdToReplace, AdapterCallback callback) override;
    std::function<void()> subscribeToAdapter(const std::string& adapterId, const std::string& config,
                                             const std::optional<AdapterRequestContext>& requestContext,
                                             AdapterCallback callback) override;
    // The completion runs once: when the library's promise settles (fulfilled or rejected), at once when
    // the library returns no promise or throws, or at once when the worker's context is gone.
    void setUiApiRecordTTL(int ttl, std::function<void()> completion) override;
    void setMetadataTTL(int ttl, std::function<void()> completion) override;
    // Without a binary store the callback gets binaryStoreUnavailable before this returns.
    void createContentDocumentAndVersion(const CreateContentDocumentAndVersionConfig& config,
                                         const std::optional<Metadata>& metadata, AdapterCallback callback) override;
    void createContentVersion(const CreateContentVersionConfig& config, const std::optional<Metadata>& metadata,
                              AdapterCallback callback) override;

    // Moves the open subscriptions out (they stay subscribed in the library).
    DataServiceState takeState() override;

    // Ends every open subscription as its consumer would.
    void unsubscribeAll();

    const std::shared_ptr<platform::dispatch::DispatchQueue>& callbackQueue() const { return callbackQueue_; }

    // The mapping of the library's answer: "data" object → success; "error" (or "errors") text →
    // executeAdapter; a network adapter error object → executeAdapter("Network error: " + message); any
    // other error value → executeAdapterJSON(its JSON text); nothing usable → `fallback`.
    static AdapterResult mapResult(const platform::foundation::JSON& object, const AdapterResult& fallback);
    // The same mapping, moving a "data" object out of `object` instead of copying it.
    static AdapterResult mapResult(platform::foundation::JSON&& object, const AdapterResult& fallback);

    struct PendingInvoke;
    struct PendingInvokes;

private:
    struct Token {};

public:
    DataService(Token, platform::script::ScriptValue dastrel, std::shared_ptr<BinaryStore> binaryStore,
                double watchdogTimeout);

private:
    using Subscription = std::shared_ptr<AdapterSubscription>;

    struct InvokeRequest;

    void replay(DataServiceState state);
    // Queues the recorded invoke `next` and, once it has called the library, the one after it; then
    // replays the uploads and subscriptions.
    void replayInvokes(const std::shared_ptr<DataServiceState>& state, std::size_t next);
    void replayUploadsAndSubscriptions(const std::shared_ptr<DataServiceState>& state);
    static void failState(DataServiceState state);
    void scheduleWatchdog();
    void sweep();
    void setTTL(const char* function, int ttl, std::function<void()> completion);
    // REQUIRES: on the context queue.
    void setTTLOnQueue(platform::script::ScriptContext& context, const char* function, int ttl,
                       std::function<void()> completion);
    void add(const Subscription& subscription);
    void remove(const Subscription& subscription);
    // REQUIRES: on the context queue.
    void prepareSnapshotSubscription(const Subscription& subscription, platform::script::ScriptContext& context);
    std::shared_ptr<PendingInvoke> registerInvoke(const std::string& adapterId, AdapterAnswerCallback callback);
    // REQUIRES: on the context queue. The script function the library calls back with the answer of
    // `pending`: the service's one native callback, bound to the invoke's token.
    platform::script::ScriptValue invokeCallback(platform::script::ScriptContext& context,
                                                 const PendingInvoke& pending);
    void completeInvoke(const std::shared_ptr<PendingInvoke>& pending, AdapterResult result);
    // Completes `pending` with the library's answer (its JSON text, or the failure to read it), parsed and
    // mapped on the callback queue: off the context queue, which every call into the worker waits for.
    void answerInvoke(const std::shared_ptr<PendingInvoke>& pending, AdapterAnswer answer);
    // Posts `delivery` to the callback queue for the first answer of `pending` only, and frees its slot.
    void deliverFirst(const std::shared_ptr<PendingInvoke>& pending, platform::dispatch::DispatchQueue::Block delivery);
    // REQUIRES: on the context queue. Calls the library's invoke function of `request`.
    void callLibrary(platform::script::ScriptContext& context, const InvokeRequest& request,
                     const std::shared_ptr<PendingInvoke>& pending);
    // `afterCall`, when given, runs once the library was called or the invoke failed without calling it.
    void enqueueInvoke(InvokeRequest request, AdapterAnswerCallback callback, std::function<void()> afterCall = {});
    // The request of a call the batching service recorded.
    static InvokeRequest replayed(const MutatingWireSubscription& recorded);
    template <class Config>
    std::optional<InvokeRequest> prepareContent(const char* adapterId, const Config& config,
                                                std::optional<std::string> contentDocumentId,
                                                const std::optional<Metadata>& metadata,
                                                const AdapterCallback& callback);

    std::shared_ptr<DataService> self() { return std::static_pointer_cast<DataService>(shared_from_this()); }

    platform::script::ScriptValue dastrel_;
    std::weak_ptr<platform::script::ScriptContext> context_;
    std::shared_ptr<BinaryStore> binaryStore_;
    const double watchdogTimeout_;
    const std::shared_ptr<platform::dispatch::DispatchQueue> callbackQueue_;
    const std::shared_ptr<platform::dispatch::OperationQueue> adapterCallQueue_;

    // Shared with the native callback, which may answer an invoke after the service is gone.
    const std::shared_ptr<PendingInvokes> pendingInvokes_;
    // Made on the context queue by the first invoke, and only used there.
    platform::script::ScriptValue nativeCallback_;
    platform::script::ScriptValue bindCallback_;

    std::mutex lock_;
    std::vector<Subscription> subscriptions_;
};

}  // namespace dastrel
