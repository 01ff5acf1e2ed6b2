// Test doubles of the worker-side services the primer reaches through "GallowinManager": a data service
// whose "getRecords" answer a test scripts (a fixed answer, or a function of the configuration), a
// draft manager whose change reports a test sends (testsupport::WorkerServicesManager hands both out).
//
// Thread safety: the data service keeps its requests under a lock; read them once no lookup runs. The
// draft manager may report from any thread.
#pragma once

#include "Dastrel/Sources/Core/DataServiceProtocol.h"
#include "Dastrel/Sources/Core/DraftManagerProtocol.h"
#include "Gallowin/Domain/Service/GallowinRequesting.h"
#include "TestSupport/WorkerServicesManager.h"
#include "Platform/Foundation/Error.h"

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace quintarel::testing {

// Only invokeAdapter is recorded and reaches the script. The other methods report a fixed failure,
// complete at once or do nothing, so that code straying to them gets no scripted data.
class ScriptedRecordsDataService : public dastrel::DataServiceProtocol {
public:
    struct Request {
        std::string adapterId;
        std::string config;
        std::optional<dastrel::AdapterRequestContext> context;
    };
    using Answer = std::function<void(const std::string& config, dastrel::AdapterCallback callback)>;

    // Wraps the fixed result in a function that ignores the configuration, so both constructors
    // lead to the same path in invokeAdapter and the one result serves any number of calls.
    explicit ScriptedRecordsDataService(dastrel::AdapterResult answer)
        : answer_([answer = std::move(answer)](const std::string&, dastrel::AdapterCallback callback) {
              callback(answer);
          }) {}
    // The function decides when, on which thread and whether the callback is called; a test can
    // keep the callback to answer later or leave a lookup pending.
    explicit ScriptedRecordsDataService(Answer answer) : answer_(std::move(answer)) {}

    void invokeAdapter(const std::string& adapterId, const std::string& config,
                       const std::optional<dastrel::AdapterRequestContext>& context,
                       dastrel::AdapterCallback callback) override {
        {
            // The lock covers the recording only. The script then runs on the caller's thread
            // without it, so it may lead to another invokeAdapter without a deadlock. Concurrent
            // calls can run the script at the same time, so any state it shares needs its own
            // protection.
            std::lock_guard lock(mutex_);
            requests.push_back({adapterId, config, context});
        }
        answer_(config, std::move(callback));
    }
    void invokeAdapterWithMetadata(const std::string&, const std::string&, const dastrel::Metadata&,
                                   dastrel::AdapterCallback callback) override {
        // The failure is delivered on the calling thread before the method returns, and the call
        // leaves no entry in requests.
        callback(unused());
    }
    void invokeAdapterWithDraftToReplace(const std::string&, const std::string&, const std::string&,
                                         dastrel::AdapterCallback callback) override {
        callback(unused());
    }
    std::function<void()> subscribeToAdapter(const std::string&, const std::string&,
                                             const std::optional<dastrel::AdapterRequestContext>&,
                                             dastrel::AdapterCallback callback) override {
        // The subscriber hears this one failure and nothing later, so the returned function has
        // nothing to cancel.
        callback(unused());
        return [] {};
    }
    std::function<void()> executeAdapter(const std::string&, const std::string&,
                                         const std::optional<dastrel::AdapterRequestContext>&,
                                         ExecuteCallback) override {
        // The execute callback is dropped without being called; a test that waits for it would not
        // finish.
        return [] {};
    }
    // The time given is ignored and the completion runs before the method returns.
    void setUiApiRecordTTL(int, std::function<void()> completion) override { completion(); }
    void setMetadataTTL(int, std::function<void()> completion) override { completion(); }
    void createContentDocumentAndVersion(const dastrel::CreateContentDocumentAndVersionConfig&,
                                         const std::optional<dastrel::Metadata>&,
                                         dastrel::AdapterCallback callback) override {
        callback(unused());
    }
    void createContentVersion(const dastrel::CreateContentVersionConfig&, const std::optional<dastrel::Metadata>&,
                              dastrel::AdapterCallback callback) override {
        callback(unused());
    }

    // An entry is added before the script runs, so a request whose answer never comes still shows
    // here. Concurrent calls appear in the order in which they took the lock.
    std::vector<Request> requests;

private:
    // The message tells a failure from an unscripted method apart from one the test scripted
    // itself.
    static dastrel::AdapterResult unused() {
        return dastrel::AdapterResult::failure(
            platform::foundation::makeError(platform::foundation::GenericError("not used by the lookup")));
    }
    std::mutex mutex_;
    const Answer answer_;
};

// Keeps the listeners registered with it and hands every report to them; other calls do nothing.
class ReportingDraftManager : public dastrel::DraftManagerProtocol {
public:
    // Calls the listeners from a copy, in order of registration, on the reporting thread and
    // outside the lock. A listener may therefore register another or report again without a
    // deadlock; one added during a report first hears the next one.
    void report(const dastrel::DraftManagerState& state, dastrel::DraftQueueItemOperationType operation) {
        std::vector<dastrel::DraftChangeListener> listeners;
        {
            std::lock_guard lock(mutex_);
            listeners = listeners_;
        }
        for (const auto& listener : listeners) listener(state, operation, std::nullopt);
    }

    std::shared_ptr<dastrel::DraftManagerUnsubscribe> registerOnChangedListener(
        dastrel::DraftChangeListener listener) override {
        std::lock_guard lock(mutex_);
        listeners_.push_back(std::move(listener));
        // The handle is made from nullptr and nothing removes entries from listeners_, so a
        // listener stays registered as long as the manager lives, and what it captures must remain
        // valid for every later report. A listener registered twice is called twice.
        return std::make_shared<dastrel::DraftManagerUnsubscribe>(nullptr);
    }
    // Here and in the methods below the callbacks are dropped, not answered, so code that waits
    // for one gets no reply.
    void getQueue(dastrel::DraftStateCallback) override {}
    void removeItem(const std::string&, dastrel::DraftStateCallback) override {}
    void replaceItem(const std::string&, const std::string&, dastrel::DraftItemCallback) override {}
    void mergeAction(const std::string&, const std::string&, dastrel::DraftItemCallback) override {}
    void setMetadata(const std::string&, const dastrel::DraftMetadata&, dastrel::DraftItemCallback) override {}
    void startQueue() override {}
    void stopQueue() override {}
    void setExternalActionExecutor(dastrel::ExternalActionExecutor, dastrel::DraftVoidCallback) override {}
    void addExternalAction(const std::string&, const dastrel::DraftMetadata&, dastrel::DraftItemCallback) override {}

private:
    std::mutex mutex_;
    std::vector<dastrel::DraftChangeListener> listeners_;
};

}  // namespace quintarel::testing
