/*
 * Mirrors the worker's draft queue into observable properties and forwards queue commands to the
 * draft manager. The manager is requested once, at creation, and adopted when the answer arrives;
 * until then commands do nothing beyond, in some cases, a log line. Queue snapshots from the
 * listener, the first read and removals all pass through updateState, which publishes them on the
 * main queue. Draft details take a longer path: data service, object info, then the record itself.
 * Most callbacks hold the model weakly, so pending answers don't keep it alive.
 */
#include "Tarvelle/Sources/DraftControlPlugin/Model/DraftModel.h"

#include "Dastrel/Sources/Core/DataServiceProtocol.h"
#include "Dastrel/Sources/Core/DraftManagerProtocol.h"
#include "Gallowin/Domain/Service/GallowinRequesting.h"
#include "Platform/Dispatch/DispatchQueue.h"
#include "Platform/Foundation/JSON.h"
#include "Platform/Foundation/TypeName.h"
#include "Tarvelle/Sources/AppLogger.h"
#include "Tarvelle/Sources/DraftControlPlugin/Model/DraftManagerError.h"
#include "Tessaline/PlatformAPI.h"
#include "Tessaline/ServiceProvider.h"

#include <typeinfo>

namespace tarvelle {

namespace {

using platform::foundation::JSON;

void logDraftModel(const std::string& message, LogType level = LogType::error) {
    AppLogger::log(message, level, DraftModel::kLogType);
}

// What an adapter's answer is, without its values: they are the user's record data, which stays out of the
// log ("an object with apiName, fields"; "an array of 3 elements"; "a string").
std::string answerShape(const JSON& answer) {
    // Only the keys are listed, so {"apiName": "Account", "fields": {}} is logged as "an object
    // with apiName, fields".
    if (answer.is_object()) {
        std::string names;
        for (const auto& [name, value] : answer.items()) names += (names.empty() ? "" : ", ") + name;
        return names.empty() ? "an empty object" : "an object with " + names;
    }
    if (answer.is_array()) return "an array of " + std::to_string(answer.size()) + " elements";
    return std::string("a ") + answer.type_name();
}

void publishDraftChange(std::function<void()> block) { platform::dispatch::DispatchQueue::main()->async(std::move(block)); }

// Returns null when the API, its service provider or the service itself is missing. The reason is
// logged here, and callers add what they were trying to do.
std::shared_ptr<gallowin::GallowinRequesting> draftServiceManager(const std::shared_ptr<tessaline::PlatformAPI>& api) {
    const auto registry = api ? api->serviceProvider() : nullptr;
    auto manager = registry ? registry->service<gallowin::GallowinRequesting>(
                                  tessaline::ServiceIdentifier("GallowinManager", 1))
                            : nullptr;
    if (!manager) logDraftModel("Gallowin is not available");
    return manager;
}

// Runs the object-info adapter for `apiName` and hands its "fields" dictionary (empty on any failure).
void fetchDraftObjectFields(const std::string& apiName, const std::shared_ptr<dastrel::DataServiceProtocol>& dataService,
                       std::function<void(JSON)> callback) {
    // For "Account" the config is {"objectApiName":"Account"}.
    const auto config = JSON{{"objectApiName", apiName}}.dump();
    dataService->invokeAdapter("getObjectInfo", config, [callback = std::move(callback)](dastrel::AdapterResult result) {
        if (result.isFailure()) {
            logDraftModel("FAILURE: " + result.error()->description());
            callback(JSON::object());
            return;
        }
        logDraftModel("VALUE: " + answerShape(result.value()), LogType::info);
        // An answer that is not an object and one without "fields" both end at the end iterator,
        // so the caller gets an empty object instead of an error.
        const auto fields = result.value().is_object() ? result.value().find("fields") : result.value().end();
        callback(fields != result.value().end() && fields->is_object() ? *fields : JSON::object());
    });
}

}  // namespace

// Creation takes two steps because acquireDraftManager needs weak_from_this, which is still empty
// inside the constructor: no shared pointer owns the object yet.
std::shared_ptr<DraftModel> DraftModel::make(std::shared_ptr<tessaline::PlatformAPI> platformAPI) {
    std::shared_ptr<DraftModel> model(new DraftModel(std::move(platformAPI)));
    model->acquireDraftManager();
    return model;
}

DraftModel::DraftModel(std::shared_ptr<tessaline::PlatformAPI> platformAPI) : platformAPI_(std::move(platformAPI)) {}

// Ends the listener registration if a manager was ever adopted. This can run on a service's
// callback thread, when the reference locked there is the last one.
DraftModel::~DraftModel() {
    if (draftListenerUnsubscribe_) (*draftListenerUnsubscribe_)();
}

// Returns a copy of the pointer taken under the lock, so callers can use the manager without
// holding the mutex, even while another thread adopts one.
std::shared_ptr<dastrel::DraftManagerProtocol> DraftModel::manager() const {
    std::lock_guard lock(mutex_);
    return draftManager_;
}

bool DraftModel::hasDraftManager() const { return manager() != nullptr; }

// Asks for the manager without waiting. Each failure is only logged and there is no retry, so the
// model then stays without a manager and hasDraftManager remains false.
void DraftModel::acquireDraftManager() {
    const auto service = draftServiceManager(platformAPI_);
    if (!service) {
        logDraftModel("Draft manager state retrieved with error: " +
                      DraftManagerError(DraftManagerError::Case::vsdkServiceNotAvailable).description());
        return;
    }
    std::weak_ptr<DraftModel> weakSelf = weak_from_this();
    service->requestDraftManager([weakSelf](std::shared_ptr<dastrel::DraftManagerProtocol> draftManager,
                                            platform::foundation::ErrorPtr error) {
        // A model released before the answer ignores it, and its request never completes.
        const auto self = weakSelf.lock();
        if (!self) return;
        std::optional<DraftManagerError> failure;
        // An error takes precedence over a null manager; either one ends the request before
        // anything is adopted.
        if (error) {
            logDraftModel("Fail to request DraftManager: " + error->description());
            failure.emplace(DraftManagerError::Case::other, error);
        } else if (!draftManager) {
            logDraftModel("Dastrel DraftManager is NOT available");
            failure.emplace(DraftManagerError::Case::dastrelDraftManagerNotAvailable);
        }
        if (failure) {
            logDraftModel("Draft manager state retrieved with error: " + failure->description());
            return;
        }
        // A reference to the object itself, so that typeid reports the manager's dynamic type and
        // not the protocol's.
        const auto& manager = *draftManager;
        logDraftModel("Draft manager retrieved: " + platform::foundation::typeName(typeid(manager)), LogType::info);
        self->adoptDraftManager(std::move(draftManager));
        logDraftModel("Retrieved draft manager", LogType::info);
    });
}

// Subscribes first and reads the queue second, so a change made between the two steps still
// reaches the model through the listener. The first read is needed because the listener reports
// only changes, not what the queue already holds.
void DraftModel::adoptDraftManager(std::shared_ptr<dastrel::DraftManagerProtocol> manager) {
    std::weak_ptr<DraftModel> weakSelf = weak_from_this();
    auto unsubscribe = manager->registerOnChangedListener(
        [weakSelf](const dastrel::DraftManagerState& state, dastrel::DraftQueueItemOperationType,
                   const std::optional<dastrel::DraftQueueItem>&) {
            if (const auto self = weakSelf.lock()) self->updateState(state);
        });
    {
        // The lock covers just the two assignments; calls into the manager stay outside it, so a
        // callback that runs at once can use manager() without deadlock.
        std::lock_guard lock(mutex_);
        draftManager_ = manager;
        draftListenerUnsubscribe_ = std::move(unsubscribe);
    }
    manager->getQueue([weakSelf](platform::foundation::Result<dastrel::DraftManagerState> result) {
        if (result.isFailure()) {
            logDraftModel("Could not obtain draft queue. Error = " + result.error()->description());
            return;
        }
        if (const auto self = weakSelf.lock()) self->updateState(result.value());
    });
}

// Copies the state into one main-queue block, so the queue state and the items shown come from the
// same snapshot. Blocks run in the order they were queued, and the last one queued determines what
// is shown.
void DraftModel::updateState(const dastrel::DraftManagerState& state) {
    std::weak_ptr<DraftModel> weakSelf = weak_from_this();
    publishDraftChange([weakSelf, state] {
        const auto self = weakSelf.lock();
        if (!self) return;
        self->queueState.set(state.queueState);
        self->drafts.set(state.items);
    });
}

// Has no effect before a manager is adopted. The new queue state is not set here; it arrives
// through the change listener.
void DraftModel::startQueue() {
    if (const auto draftManager = manager()) draftManager->startQueue();
}

void DraftModel::stopQueue() {
    if (const auto draftManager = manager()) draftManager->stopQueue();
}

// Reads the current queue from the manager instead of using the published drafts, which may lag
// behind it, and then removes the items one by one.
void DraftModel::clearAllDrafts() {
    const auto draftManager = manager();
    if (!draftManager) {
        logDraftModel("Could not obtain draft manager.");
        return;
    }
    // Holds the model strongly, unlike the other callbacks, so the removals are still requested if
    // the screen goes away before the answer.
    draftManager->getQueue([self = shared_from_this()](platform::foundation::Result<dastrel::DraftManagerState> result) {
        if (result.isFailure()) {
            logDraftModel("Could not obtain draft queue. Error = " + result.error()->description());
            return;
        }
        // Each removal is a separate request: three items give three, and one that fails is logged
        // without stopping the others.
        for (const auto& item : result.value().items) self->removeDraft(item);
    });
}

// Publishes the state returned by the removal, then passes the result to the callback, if there is
// one. Without a manager it only logs, and the callback is not called.
void DraftModel::removeDraft(const dastrel::DraftQueueItem& draft, RemoveCallback callback) {
    const auto draftManager = manager();
    if (!draftManager) {
        logDraftModel("Could not obtain draft manager.");
        return;
    }
    std::weak_ptr<DraftModel> weakSelf = weak_from_this();
    draftManager->removeItem(draft.id, [weakSelf, id = draft.id, callback = std::move(callback)](
                                           platform::foundation::Result<dastrel::DraftManagerState> result) {
        if (result.isFailure()) {
            logDraftModel("Could not remove draft item for id " + id + ". Error = " + result.error()->description());
        } else if (const auto self = weakSelf.lock()) {
            self->updateState(result.value());
        }
        // Comes last because the result is moved away here. It runs for success and failure alike,
        // even if the model has been released in the meantime.
        if (callback) callback(std::move(result));
    });
}

// Moves the update to the main queue, since the adapter's answer may come on another thread.
void DraftModel::setRecordDetails(std::string text) {
    std::weak_ptr<DraftModel> weakSelf = weak_from_this();
    publishDraftChange([weakSelf, text = std::move(text)] {
        if (const auto self = weakSelf.lock()) self->recordDetails.set(text);
    });
}

// Loads the record a draft points to and publishes its JSON as recordDetails. A draft without a
// target id or API name is logged at info level and ends here, leaving the earlier details in
// place.
void DraftModel::fetchDraftDetails(const dastrel::DraftQueueItem& draft) {
    if (!draft.targetId) {
        logDraftModel("Draft item does not have a target id.", LogType::info);
        return;
    }
    const auto apiName = draft.targetApiName();
    if (!apiName) {
        logDraftModel("Could not determine draft target API name", LogType::info);
        return;
    }
    const auto service = draftServiceManager(platformAPI_);
    if (!service) {
        logDraftModel("Data Service could not be retrieved error: " +
                      DraftManagerError(DraftManagerError::Case::vsdkServiceNotAvailable).description());
        return;
    }
    std::weak_ptr<DraftModel> weakSelf = weak_from_this();
    service->requestDataService([weakSelf, targetId = *draft.targetId, apiName = *apiName](
                                    std::shared_ptr<dastrel::DataServiceProtocol> dataService,
                                    platform::foundation::ErrorPtr error) {
        // Logged before the model is locked, so the reason is recorded even when the model is
        // already gone.
        if (error) logDraftModel("Could not obtain Dastrel Data Service: " + error->description());
        if (!error && !dataService) logDraftModel("Dastrel Data Service is NOT available");
        const auto self = weakSelf.lock();
        if (!self) return;
        if (error || !dataService) {
            const auto failure = error ? DraftManagerError(DraftManagerError::Case::other, error)
                                       : DraftManagerError(DraftManagerError::Case::dastrelDataServiceNotAvailable);
            logDraftModel("Data Service could not be retrieved error: " + failure.description());
            return;
        }
        self->fetchRecord(dataService, targetId, apiName);
        logDraftModel("Retrieved data service", LogType::info);
    });
}

// Works in two steps: the object info supplies the field names, and the record request is then
// built from them. The data service is captured strongly because the second step still needs it.
void DraftModel::fetchRecord(const std::shared_ptr<dastrel::DataServiceProtocol>& dataService,
                             const std::string& targetId, const std::string& apiName) {
    std::weak_ptr<DraftModel> weakSelf = weak_from_this();
    fetchDraftObjectFields(apiName, dataService, [weakSelf, dataService, targetId, apiName](JSON fields) {
        // Skips the record request when no model is left to show its result.
        if (!weakSelf.lock()) return;
        // Every field is qualified by its object: "Account" with Name and Phone gives
        // ["Account.Name","Account.Phone"]. If the object info failed, the list is empty and the
        // request names only the required "Account.Id".
        auto optionalFields = JSON::array();
        for (const auto& [name, value] : fields.items()) optionalFields.push_back(apiName + "." + name);
        const auto config =
            JSON{{"recordId", targetId}, {"fields", JSON::array({apiName + ".Id"})}, {"optionalFields", optionalFields}}
                .dump();
        dataService->invokeAdapter("getRecord", config, [weakSelf](dastrel::AdapterResult result) {
            const auto self = weakSelf.lock();
            if (!self) return;
            if (result.isFailure()) {
                // The error text takes the place of the details, so the failure is visible on the
                // screen as well as in the log.
                self->setRecordDetails(result.error()->description());
                logDraftModel("FAILURE: " + result.error()->description());
                return;
            }
            logDraftModel("VALUE: " + answerShape(result.value()), LogType::info);
            try {
                // The full record goes to the screen only, indented by two spaces; the log line
                // above carries just its shape. A dump that throws is replaced by a fixed message,
                // so the exception doesn't escape into the adapter.
                self->setRecordDetails(result.value().dump(2));
            } catch (const std::exception&) {
                self->setRecordDetails("Could not parse record data json");
            }
        });
    });
}

}  // namespace tarvelle
