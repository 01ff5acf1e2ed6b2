// Shared pieces of the developer tools tests: a draft manager over an in-memory queue, a data service
// answering adapters from a table, and a platform API whose registry holds the runtime service manager.
#pragma once

#include "Dastrel/Sources/Core/DataServiceProtocol.h"
#include "Dastrel/Sources/Core/DraftManagerProtocol.h"
#include "Dastrel/Sources/Core/DraftManagerUnsubscribe.h"
#include "Platform/Foundation/JSON.h"
#include "Tarvelle/Sources/AppLogger.h"
#include "TestSupport/ContractDoubles/InMemoryCache.h"
#include "TestSupport/ContractDoubles/ScriptedNetwork.h"
#include "TestSupport/ContractDoubles/ServiceRegistry.h"
#include "TestSupport/Navigation/RecordingNavigation.h"
#include "TestSupport/WorkerServicesManager.h"
#include "Tessaline/PlatformAPI.h"

#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace tarvelle::testing {

// With the defaults this is an update draft of an Account, aimed at record 001A. Passing nullopt
// as the api name leaves the metadata as a new item has it, which gives the screens a draft of
// unknown type; a nullopt target gives one without a target.
inline dastrel::DraftQueueItem draftItem(std::string id, std::optional<std::string> targetId = "001A",
                                         std::optional<std::string> apiName = "Account",
                                         dastrel::DraftActionOperationType type = dastrel::DraftActionOperationType::update) {
    dastrel::DraftQueueItem item;
    item.id = std::move(id);
    item.targetId = std::move(targetId);
    item.operationType = type;
    // A fixed time keeps text built from an item, such as its JSON, the same from run to run.
    item.timestamp = 1700000000000;
    if (apiName) item.metadata = std::map<std::string, std::string>{{"DASTREL_ACTION_METADATA_API_NAME", *apiName}};
    return item;
}

// A draft manager over an in-memory queue. Answers at once on the caller's thread; removals fail while
// `removeError` is set; start and stop report the change to the listeners.
class QueueDraftManager : public dastrel::DraftManagerProtocol {
public:
    // Reports success even while `removeError` is set, since that error concerns removals alone.
    // The callback has run by the time the call returns.
    void getQueue(dastrel::DraftStateCallback response) override {
        ++getQueueCalls;
        response(platform::foundation::Result<dastrel::DraftManagerState>::success(state));
    }
    // An id that is not in the queue still completes with success and an unchanged state.
    // Listeners are not told about a removal, so the caller learns of the new queue from the
    // completion.
    void removeItem(const std::string& id, dastrel::DraftStateCallback completion) override {
        // Recorded before the error check, so the list holds attempts, not successes: a rejected
        // removal of d1 followed by a good one leaves d1, d1.
        removed.push_back(id);
        if (removeError) {
            completion(platform::foundation::Result<dastrel::DraftManagerState>::failure(removeError));
            return;
        }
        std::erase_if(state.items, [&](const dastrel::DraftQueueItem& item) { return item.id == id; });
        completion(platform::foundation::Result<dastrel::DraftManagerState>::success(state));
    }
    // This override and the two below drop their completion without calling it, so a test must not
    // wait for an answer from them.
    void replaceItem(const std::string&, const std::string&, dastrel::DraftItemCallback) override {}
    void mergeAction(const std::string&, const std::string&, dastrel::DraftItemCallback) override {}
    void setMetadata(const std::string&, const dastrel::DraftMetadata&, dastrel::DraftItemCallback) override {}
    // Unsubscribing adds to the counter but leaves the listener in the vector. The size of
    // `listeners` is therefore the number of registrations made so far, and an unsubscribed
    // listener still hears about changes. The closure holds a plain `this`, so the manager must be
    // alive whenever it runs.
    std::shared_ptr<dastrel::DraftManagerUnsubscribe> registerOnChangedListener(
        dastrel::DraftChangeListener listener) override {
        listeners.push_back(std::move(listener));
        return std::make_shared<dastrel::DraftManagerUnsubscribe>([this] { ++unsubscribes; });
    }
    // Starting a queue that has already started still reports a change, because nothing compares
    // the old state with the new one.
    void startQueue() override { change(dastrel::DraftQueueState::started, dastrel::DraftQueueItemOperationType::QueueStarted); }
    void stopQueue() override { change(dastrel::DraftQueueState::stopped, dastrel::DraftQueueItemOperationType::QueueStopped); }
    void setExternalActionExecutor(dastrel::ExternalActionExecutor, dastrel::DraftVoidCallback) override {}
    void addExternalAction(const std::string&, const dastrel::DraftMetadata&, dastrel::DraftItemCallback) override {}

    // Reports the current state to every listener, as the worker does after a change.
    void change(dastrel::DraftQueueState queueState, dastrel::DraftQueueItemOperationType type) {
        // Stored before the listeners run, so one that calls getQueue from its callback already
        // sees the new state.
        state.queueState = queueState;
        // A listener must not register another one from here: growing the vector would invalidate
        // this loop.
        for (const auto& listener : listeners) listener(state, type, std::nullopt);
    }

    // Tests write to this directly. Such a write reaches no listener, so it belongs before the
    // model that should see it is made.
    dastrel::DraftManagerState state{dastrel::DraftQueueState::stopped, {}};
    platform::foundation::ErrorPtr removeError;
    std::vector<dastrel::DraftChangeListener> listeners;
    std::vector<std::string> removed;
    int getQueueCalls = 0;
    int unsubscribes = 0;
};

// Answers each adapter from its table at once (a missing adapter fails) and keeps every request; keeps the
// cache lifetimes it is given.
class TableDataService : public dastrel::DataServiceProtocol {
public:
    struct Request {
        std::string adapterId;
        std::string config;
    };

    void invokeAdapter(const std::string& adapterId, const std::string& config,
                       const std::optional<dastrel::AdapterRequestContext>&, dastrel::AdapterCallback callback) override {
        {
            // The lock covers the append and ends before the callback, so a callback may send
            // another request without blocking on this non-recursive mutex.
            std::lock_guard lock(mutex);
            requests.push_back(Request{adapterId, config});
        }
        // The table is read outside the lock, so it has to be filled before another thread sends
        // requests.
        const auto found = answers.find(adapterId);
        // The failure names the adapter, so a request for getRecord with no entry reads "no
        // adapter getRecord".
        callback(found != answers.end() ? found->second : failure("no adapter " + adapterId));
    }
    void invokeAdapterWithMetadata(const std::string&, const std::string&, const dastrel::Metadata&,
                                   dastrel::AdapterCallback callback) override {
        // Answers with a failure instead of staying silent, so a caller that waits for the
        // callback can go on.
        callback(failure("not used"));
    }
    void invokeAdapterWithDraftToReplace(const std::string&, const std::string&, const std::string&,
                                         dastrel::AdapterCallback callback) override {
        callback(failure("not used"));
    }
    std::function<void()> subscribeToAdapter(const std::string&, const std::string&,
                                             const std::optional<dastrel::AdapterRequestContext>&,
                                             dastrel::AdapterCallback callback) override {
        callback(failure("not used"));
        return [] {};
    }
    // The callback is dropped, unlike in the adapter calls above that answer with a failure, and
    // the returned closure does nothing.
    std::function<void()> executeAdapter(const std::string&, const std::string&,
                                         const std::optional<dastrel::AdapterRequestContext>&, ExecuteCallback) override {
        return [] {};
    }
    // Shares one list with setMetadataTTL, so the entries show the order of the two calls as well
    // as their values, for example "metadata 7000" before "record 15000".
    void setUiApiRecordTTL(int ttl, std::function<void()> completion) override {
        ttlCalls.push_back("record " + std::to_string(ttl));
        completion();
    }
    void setMetadataTTL(int ttl, std::function<void()> completion) override {
        ttlCalls.push_back("metadata " + std::to_string(ttl));
        completion();
    }
    void createContentDocumentAndVersion(const dastrel::CreateContentDocumentAndVersionConfig&,
                                         const std::optional<dastrel::Metadata>&,
                                         dastrel::AdapterCallback callback) override {
        callback(failure("not used"));
    }
    void createContentVersion(const dastrel::CreateContentVersionConfig&, const std::optional<dastrel::Metadata>&,
                              dastrel::AdapterCallback callback) override {
        callback(failure("not used"));
    }

    static dastrel::AdapterResult failure(const std::string& text) {
        return dastrel::AdapterResult::failure(
            platform::foundation::makeError(platform::foundation::GenericError(text)));
    }

    std::map<std::string, dastrel::AdapterResult> answers;
    std::mutex mutex;
    std::vector<Request> requests;
    std::vector<std::string> ttlCalls;
};

// The platform capabilities a plugin checks for.
struct Capabilities {
    // The defaults offer a registry and nothing else, which is what `api()` gives without
    // arguments. Tests that construct both plugins need `kAllCapabilities`.
    bool navigation = false, network = false, cache = false, registry = true;
};
inline constexpr Capabilities kAllCapabilities{true, true, true, true};

// A registry holding, when asked, the runtime service manager over the given draft manager and data service.
struct DeveloperToolsServices {
    // These three are shared by each platform API made from this object, so models made from
    // separate `api()` calls see the same queue and answers.
    std::shared_ptr<QueueDraftManager> draftManager = std::make_shared<QueueDraftManager>();
    std::shared_ptr<TableDataService> dataService = std::make_shared<TableDataService>();
    std::shared_ptr<testsupport::ServiceRegistry> registry = std::make_shared<testsupport::ServiceRegistry>();

    // Makes a new platform API over the same registry on each call. Passing false adds no manager
    // but does not take away one that an earlier call added, so a test that needs none must start
    // from fresh services.
    std::shared_ptr<tessaline::PlatformAPI> api(bool withManager = true, Capabilities capabilities = Capabilities{}) {
        if (withManager) {
            registry->add(tessaline::ServiceIdentifier("GallowinManager", 1),
                          std::make_shared<testsupport::WorkerServicesManager>(dataService, draftManager));
        }
        // A null pointer stands for a capability the platform does not offer. With `registry`
        // false the manager may well be registered, but a plugin has no way to reach it.
        return std::make_shared<tessaline::PlatformAPI>(
            tessaline::User("005", tessaline::Org("00D", {}), "u", "U", {}, {}),
            capabilities.navigation ? std::make_shared<testsupport::RecordingNavigation>() : nullptr,
            capabilities.network ? std::make_shared<testsupport::ScriptedNetwork>() : nullptr,
            capabilities.cache ? std::make_shared<testsupport::InMemoryCache>() : nullptr, nullptr, nullptr, nullptr,
            capabilities.registry ? registry : nullptr);
    }
    // The registry is shared, so a platform API that outlives this object could otherwise keep the
    // registered services alive through it.
    ~DeveloperToolsServices() { registry->removeAll(); }
};

// Returns messages in the order they were logged, without the prefix. The closing bracket is part
// of the match, so asking for type "Draft" does not pick up lines that start with "[DraftModel] ".
inline std::vector<std::string> logsOf(const std::string& type) {
    std::vector<std::string> messages;
    const std::string prefix = "[" + type + "] ";
    for (const auto& entry : AppLogger::logger()->entries()) {
        if (entry.message.starts_with(prefix)) messages.push_back(entry.message.substr(prefix.size()));
    }
    return messages;
}

}  // namespace tarvelle::testing
