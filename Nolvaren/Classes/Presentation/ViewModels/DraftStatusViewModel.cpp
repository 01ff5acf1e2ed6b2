/*
 * Decides when the draft queue runs and reports how each sync ends. At start-up it reads the
 * queue, starts or stops it, registers for draft changes and last installs the network handler.
 * Each later change may trigger a merge, then updates the published items, starts or stops the
 * queue, and closes the instrumentation transaction when a draft completed or failed. Steps are
 * chained through continuations on the main queue, so the sync flag, timer and transaction change
 * there. A sync that makes no progress within the timeout is stopped and announced with a toast.
 */
#include "Nolvaren/Classes/Presentation/ViewModels/DraftStatusViewModel.h"

#include "Dastrel/Sources/Core/DraftManagerProtocol.h"
#include "Gallowin/Domain/Service/GallowinRequesting.h"
#include "Jorvale/Extensions/TimeStamp.h"
#include "Nolvaren/Classes/Extensions/StringLocalized.h"
#include "Nolvaren/Classes/NolvarenLogger.h"
#include "Outside/Observability/SchemaData.h"
#include "Platform/Dispatch/DispatchQueue.h"
#include "Platform/Foundation/JSON.h"
#include "Ravensel/Services/NetworkMonitorService.h"
#include "Skelmira/O11yCustomSchemaRequesting.h"
#include "Skelmira/QuillomarData.h"
#include "Tessaline/DestinationFactory.h"
#include <google/protobuf/message.h>
#include "Tessaline/Instrumentation.h"
#include "Tessaline/Navigation.h"
#include "Tessaline/ServiceProvider.h"
#include "Venhallow/FeatureFlagManager.h"

#include <algorithm>
#include <chrono>
#include <limits>

namespace nolvaren {

namespace {

using dastrel::DraftManagerState;
using dastrel::DraftQueueItem;
using dastrel::DraftQueueItemOperationType;
using dastrel::DraftQueueState;
using platform::dispatch::DispatchQueue;
using tessaline::LogLevel;

// Measured from the last queue start or the last completed draft that left others waiting, not
// from the start of the whole sync.
constexpr auto kSyncTimeout = std::chrono::seconds(30);
constexpr const char* kDisableAutomaticQueueFlag = "Drafts.disableAutomaticQueue";

// Runs `block` on the main queue: at once when already there (so a decision and the state change it
// leads to happen in one turn), else posted.
void hopToMain(std::function<void()> block) {
    if (DispatchQueue::main()->isCurrent()) return block();
    DispatchQueue::main()->async(std::move(block));
}

std::string describe(const platform::foundation::ErrorPtr& error) {
    return error ? error->description() : "unknown error";
}

}  // namespace

// Clamps instead of letting the cast wrap round: 5,000,000,000 gives 4,294,967,295, where a plain
// cast would give 705,032,704.
std::uint32_t schemaDraftCount(std::size_t count) {
    constexpr auto limit = std::numeric_limits<std::uint32_t>::max();
    return count > limit ? limit : static_cast<std::uint32_t>(count);
}

std::shared_ptr<DraftStatusViewModel> DraftStatusViewModel::create(
    std::shared_ptr<gallowin::GallowinRequesting> vsdkService,
    std::shared_ptr<venhallow::FeatureFlagManager> featureFlagManager, std::shared_ptr<tessaline::Navigation> navigation,
    std::shared_ptr<tessaline::Instrumentation> instrumentation,
    std::shared_ptr<tessaline::ServiceProvider> serviceProvider) {
    auto model = std::make_shared<DraftStatusViewModel>(Token{}, std::move(vsdkService), std::move(featureFlagManager),
                                                        std::move(navigation), std::move(instrumentation),
                                                        std::move(serviceProvider));
    // Monitoring starts before startUp, whose first decision reads the connectivity. startUp
    // cannot be called from the constructor because it needs shared_from_this().
    model->networkMonitor_->startMonitoring();
    hopToMain([model] { model->startUp(); });
    return model;
}

DraftStatusViewModel::DraftStatusViewModel(Token, std::shared_ptr<gallowin::GallowinRequesting> vsdkService,
                                           std::shared_ptr<venhallow::FeatureFlagManager> featureFlagManager,
                                           std::shared_ptr<tessaline::Navigation> navigation,
                                           std::shared_ptr<tessaline::Instrumentation> instrumentation,
                                           std::shared_ptr<tessaline::ServiceProvider> serviceProvider)
    : vsdkService_(std::move(vsdkService)),
      featureFlagManager_(std::move(featureFlagManager)),
      navigation_(std::move(navigation)),
      networkMonitor_(std::make_unique<ravensel::NetworkMonitorService>()),
      instrumentation_(std::move(instrumentation)),
      serviceProvider_(std::move(serviceProvider)) {}

// Detaches the model from its sources: the monitor's handlers, the pending timeout and the draft
// manager's listener. The unsubscriber is null if registration was never reached.
DraftStatusViewModel::~DraftStatusViewModel() {
    networkMonitor_->stopMonitoring();
    networkMonitor_->setNetStatusChangeHandler({});
    networkMonitor_->setDidStartMonitoringHandler({});
    networkMonitor_->setDidStopMonitoringHandler({});
    if (networkTimeoutCancelled_) networkTimeoutCancelled_->store(true);
    if (auto unsubscriber = std::exchange(draftManagerUnsubscriber_, nullptr)) (*unsubscriber)();
}

// Looks at the front item only: an error on the second draft is no conflict, while one on the
// first keeps shouldStartQueue from allowing a start.
bool DraftStatusViewModel::hasDraftConflict() const {
    return draftItems.read([](const auto& items) { return !items.empty() && items.front().error.has_value(); });
}

// Each step runs only when the one before calls its continuation, so startedUp_ becomes true after
// the listener and the network handler are in place.
void DraftStatusViewModel::startUp() {
    auto self = shared_from_this();
    updateDraftStatusState([self] {
        self->registerOnChangedListener([self] {
            auto install = [self] {
                self->installNetworkHandler();
                self->startedUp_ = true;
            };
            // Asked a second time because connectivity may have returned since the first decision,
            // and no network handler is installed yet that would notice it.
            if (self->shouldStartQueue()) {
                self->startQueue(install);
            } else {
                install();
            }
        });
    });
}

// Follows connectivity. Each report reads the current path, so two quick reports (offline, then online)
// may both read online, and a report may run after a later change: each acts on the connectivity it finds
// when it runs (see followNetworkChange).
void DraftStatusViewModel::installNetworkHandler() {
    std::weak_ptr<DraftStatusViewModel> weak = shared_from_this();
    // Seeded with the present state so that a first report of the same state is no change. It is
    // atomic because reports need not come on the main queue.
    auto lastConnected = std::make_shared<std::atomic<bool>>(networkMonitor_->isConnected());
    networkMonitor_->setNetStatusChangeHandler([weak, lastConnected] {
        auto self = weak.lock();
        if (!self) return;
        const bool connected = self->networkMonitor_->isConnected();
        // The exchange stores the new state and yields the old in one step, so of two reports that
        // both read offline after online, only one sees the change.
        const bool changed = lastConnected->exchange(connected) != connected;
        hopToMain([self, changed] { self->followNetworkChange(changed); });
    });
}

// The draft manager, obtained afresh; when the service answers with an error, no manager, or the model
// is gone, the work ends here (nothing calls `next`).
void DraftStatusViewModel::getDraftManager(std::function<void(Manager)> next) {
    std::weak_ptr<DraftStatusViewModel> weak = shared_from_this();
    vsdkService_->requestDraftManager([weak, next = std::move(next)](Manager manager,
                                                                      platform::foundation::ErrorPtr error) {
        if (error || !manager || weak.expired()) return;
        // The hop lets every continuation touch the model's state without a lock, whatever thread
        // the service answered on.
        hopToMain([next, manager] { next(manager); });
    });
}

// A failed read is logged and ends the chain: `next` is not called, and the published items stay
// as they were.
void DraftStatusViewModel::getDraftQueue(std::function<void(DraftManagerState)> next) {
    auto self = shared_from_this();
    getDraftManager([self, next = std::move(next)](Manager manager) {
        manager->getQueue([self, next](platform::foundation::Result<DraftManagerState> result) {
            hopToMain([self, next, result = std::move(result)] {
                if (result.isFailure()) {
                    NolvarenLogger::log("getDraftQueue error = " + describe(result.error()), LogLevel::error);
                    return;
                }
                next(result.value());
            });
        });
    });
}

// From here on isSyncing makes shouldStartQueue answer no, until stopQueue clears it. The timer
// starts in the same turn, so a running sync has a timeout.
void DraftStatusViewModel::startQueue(Step next) {
    auto self = shared_from_this();
    getDraftManager([self, next = std::move(next)](Manager manager) {
        manager->startQueue();
        self->isSyncing = true;
        self->restartNetworkTimer();
        next();
    });
}

// Clears isSyncing so that a later check may start the queue again, and cancels the timer so that
// a stopped queue does not time out. It leaves the transaction alone; closing that is up to the
// caller.
void DraftStatusViewModel::stopQueue(Step next) {
    auto self = shared_from_this();
    getDraftManager([self, next = std::move(next)](Manager manager) {
        manager->stopQueue();
        self->isSyncing = false;
        self->cancelNetworkTimer();
        next();
    });
}

void DraftStatusViewModel::updateDraftStatusState(Step next) {
    auto self = shared_from_this();
    getDraftQueue([self, next = std::move(next)](DraftManagerState state) {
        // Published before the decision, because shouldStartQueue and hasDraftConflict read
        // draftItems and not `state`.
        self->draftItems = state.items;
        if (self->shouldStartQueue()) {
            self->startSync(next);
        } else {
            self->stopQueue(next);
        }
    });
}

// `connectionChanged` was measured when the report came in, but connectivity is read again here.
// If the link dropped and is back by the time this runs, the queue is not stopped, only read again
// and started if allowed.
void DraftStatusViewModel::followNetworkChange(bool connectionChanged) {
    auto self = shared_from_this();
    auto publishQueue = [self] {
        self->getDraftQueue([self](DraftManagerState state) {
            self->draftItems = state.items;
            if (self->shouldStartQueue()) self->startSync([] {});
        });
    };
    // The stop does not wait for the read: a queue that cannot be read is still stopped.
    if (!networkMonitor_->isConnected() && connectionChanged) return stopQueue(publishQueue);
    publishQueue();
}

void DraftStatusViewModel::startSync(Step next) {
    auto self = shared_from_this();
    startQueue([self, next = std::move(next)] {
        self->startTransaction();
        // The number of drafts when this sync began, for which callers must have published the
        // items beforehand. It is not lowered as drafts complete; the next startSync sets it anew.
        self->syncTotal_ = static_cast<std::int64_t>(self->draftItems.read([](auto& i) { return i.size(); }));
        next();
    });
}

// `next` runs once the unsubscriber is stored. The listener holds the model weakly, so being
// registered does not keep it alive.
void DraftStatusViewModel::registerOnChangedListener(Step next) {
    auto self = shared_from_this();
    getDraftManager([self, next = std::move(next)](Manager manager) {
        std::weak_ptr<DraftStatusViewModel> weak = self;
        self->draftManagerUnsubscriber_ = manager->registerOnChangedListener(
            [weak](const DraftManagerState& state, DraftQueueItemOperationType type,
                   const std::optional<DraftQueueItem>& item) {
                // Every later step needs the changed draft, so a change without one is ignored.
                if (!item) return;
                auto model = weak.lock();
                if (!model) return;
                // Copies the state and the item, because the block may run after the listener's
                // reference parameters have ended.
                hopToMain([model, state, type, item = *item] { model->handleChange(state, type, item); });
            });
        next();
    });
}

// The order matters: the items are published before controlQueue reads them, and the result is
// reported only after the queue has been started or stopped. A success or failure therefore closes
// the old transaction only after that step.
void DraftStatusViewModel::handleChange(const DraftManagerState& state, DraftQueueItemOperationType type,
                                        const DraftQueueItem& item) {
    auto self = shared_from_this();
    checkAndReplace(item, state, type, [self, state, type, item] {
        self->draftItems = state.items;
        self->controlQueue(state, [self, state, type, item] { self->reportSyncResult(item, state, type); });
    });
}

// Starting is tested first, against the published items; stopping is tested against `state`. When
// neither applies, `next` runs at once, otherwise after the draft manager has been obtained.
void DraftStatusViewModel::controlQueue(const DraftManagerState& state, Step next) {
    if (shouldStartQueue()) {
        startSync(std::move(next));
    } else if (shouldStopQueue(state)) {
        stopQueue(std::move(next));
    } else {
        next();
    }
}

// Handles one transaction per draft. If a completed draft leaves two in `state`, its transaction
// ends with 2 pending, a new one begins and the timeout starts over; if it leaves none, nothing
// new begins. The two tests exclude each other, as they need different operation types.
void DraftStatusViewModel::reportSyncResult(const DraftQueueItem& item, const DraftManagerState& state,
                                            DraftQueueItemOperationType type) {
    if (didDraftSyncComplete(item, state, type)) {
        NolvarenLogger::log("Syncing a draft item is complete", LogLevel::info);
        stopTransaction(true, schemaDraftCount(state.items.size()), "");
        if (!state.items.empty()) {
            startTransaction();
            restartNetworkTimer();
        }
    }
    // No new transaction follows a failure; the next startSync opens one.
    if (didDraftSyncFail(item, state, type)) {
        NolvarenLogger::log("Syncing a draft item resulted in an error", LogLevel::info);
        stopTransaction(false, schemaDraftCount(state.items.size()), "");
    }
}

// Merges a newly added draft into an errored one for the same target: with A failed on a record
// and B added for it, mergeAction gets B's id, then A's. The merge is only launched here, and
// `next` runs without waiting for it, with the state from before the merge.
void DraftStatusViewModel::checkAndReplace(const DraftQueueItem& incomingDraft, const DraftManagerState& state,
                                           DraftQueueItemOperationType type, Step next) {
    auto self = shared_from_this();
    getDraftManager([self, incomingDraft, state, type, next = std::move(next)](Manager manager) {
        if (type == DraftQueueItemOperationType::ItemAdded && incomingDraft.targetId) {
            // Takes the first match. incomingDraft.targetId is known to be set, so a draft without
            // a target cannot match.
            const auto errored = std::find_if(state.items.begin(), state.items.end(), [&](const DraftQueueItem& item) {
                return item.error && item.targetId == incomingDraft.targetId;
            });
            if (errored != state.items.end()) {
                std::weak_ptr<DraftStatusViewModel> weak = self;
                manager->mergeAction(incomingDraft.id, errored->id,
                                     [weak](platform::foundation::Result<DraftQueueItem> result) {
                                         hopToMain([weak, result = std::move(result)] {
                                             auto model = weak.lock();
                                             if (!model) return;
                                             if (result.isFailure()) {
                                                 NolvarenLogger::log("Merge Draft error = " + describe(result.error()),
                                                                     LogLevel::error);
                                                 return;
                                             }
                                             // Starts without asking shouldStartQueue, which would
                                             // refuse while the published items still show the old
                                             // error at the front.
                                             model->startQueue([] {});
                                             NolvarenLogger::log("Successfully merged errored draft", LogLevel::info);
                                         });
                                     });
            }
        }
        next();
    });
}

// Without a flag manager the automatic queue counts as enabled.
bool DraftStatusViewModel::draftQueueDisabled() const {
    return featureFlagManager_ && featureFlagManager_->value(kDisableAutomaticQueueFlag);
}

// All five conditions must hold. Three clean drafts online start a sync, but not if the first
// carries an error or a sync is already marked as running.
bool DraftStatusViewModel::shouldStartQueue() const {
    return networkMonitor_->isConnected() && !draftQueueDisabled() &&
           !draftItems.read([](const auto& items) { return items.empty(); }) && !hasDraftConflict() && !isSyncing.get();
}

// Any one condition is enough. An empty queue stops even without an error, which clears isSyncing
// after the last draft and lets the next added one start a sync.
bool DraftStatusViewModel::shouldStopQueue(const DraftManagerState& state) const {
    return !networkMonitor_->isConnected() || state.items.empty() || state.queueState == DraftQueueState::stopped ||
           state.queueState == DraftQueueState::error;
}

// A completion handled while offline is not counted as a success, even if the draft has no error.
bool DraftStatusViewModel::didDraftSyncComplete(const DraftQueueItem& item, const DraftManagerState& state,
                                                DraftQueueItemOperationType type) const {
    return networkMonitor_->isConnected() && !item.error && state.queueState != DraftQueueState::error &&
           type == DraftQueueItemOperationType::ItemCompleted;
}

// The draft, the queue state and the operation type must all tell of the failure. Connectivity is
// not asked, so a failure while offline is reported too.
bool DraftStatusViewModel::didDraftSyncFail(const DraftQueueItem& item, const DraftManagerState& state,
                                            DraftQueueItemOperationType type) const {
    return item.error && state.queueState == DraftQueueState::error && type == DraftQueueItemOperationType::ItemFailed &&
           !draftItems.read([](const auto& items) { return items.empty(); });
}

// Overwrites the previous event and id, so an open transaction should be stopped first. The event
// is kept because stopTransaction sends it again with its attributes filled in.
void DraftStatusViewModel::startTransaction() {
    const auto now = jorvale::unixTimeStampInMillisecondsAsInt();
    instrumentationEvent_ = tessaline::InstrumentationEvent(
        "DraftSync", platform::foundation::JSON::object(), tessaline::InstrumentationEvent::SchemaType::perf,
        std::nullopt, tessaline::InstrumentationEvent::PerfTime(now, std::nullopt),
        tessaline::InstrumentationEvent::Page(std::nullopt, std::nullopt, "native", std::nullopt), std::nullopt,
        std::nullopt);
    // Without instrumentation there is no id, and stopTransaction then returns at its first test.
    transactionID_ = instrumentation_ ? std::optional(instrumentation_->startTransaction(*instrumentationEvent_))
                                      : std::nullopt;
}

// Needs an id, a service provider and the schema service; without one of them it returns before
// touching statusMessage_. `errorString` counts only for a failure, since a success has its own
// fixed text.
void DraftStatusViewModel::stopTransaction(bool draftStatus, std::uint32_t pendingDraftItemsCount,
                                           const std::string& errorString) {
    if (!transactionID_ || !serviceProvider_) return;
    auto schema = serviceProvider_->service<skelmira::O11yCustomSchemaRequesting>({"O11yCustomSchemaService", 1});
    if (!schema) return;
    statusMessage_ = draftStatus ? "Draft Sync Success" : errorString;
    auto message = schema->syncStatusSchema(draftStatus, pendingDraftItemsCount, 0, statusMessage_);
    // Fills the event made at the start, so it keeps its start time. Without a message the
    // attributes stay the empty object.
    if (instrumentationEvent_ && message) {
        instrumentationEvent_->attributes = platform::foundation::JSON{
            {skelmira::QuillomarData, outside::observability::schemaDataJSON(*message)}};
    }
    if (instrumentation_) instrumentation_->stopTransaction(*transactionID_, instrumentationEvent_);
}

// A posted block cannot be taken back, so each timer gets its own flag to check. With starts at 0
// and 10 seconds, the first block wakes at 30 and finds itself cancelled, while the second fires
// at 40.
void DraftStatusViewModel::restartNetworkTimer() {
    cancelNetworkTimer();
    auto cancelled = std::make_shared<std::atomic<bool>>(false);
    networkTimeoutCancelled_ = cancelled;
    std::weak_ptr<DraftStatusViewModel> weak = shared_from_this();
    DispatchQueue::main()->asyncAfter(kSyncTimeout, [weak, cancelled] {
        if (cancelled->load()) return;
        if (auto self = weak.lock()) self->networkTimerFired();
    });
}

// Harmless before the first timer and when repeated, as it only sets the current timer's flag.
void DraftStatusViewModel::cancelNetworkTimer() {
    if (networkTimeoutCancelled_) networkTimeoutCancelled_->store(true);
}

// Stops the queue first; the transaction and the toast follow in the continuation. The pending
// count is read there too, so it reflects the items published by then.
void DraftStatusViewModel::networkTimerFired() {
    NolvarenLogger::log("Draft sync processing timed out", LogLevel::warning);
    auto self = shared_from_this();
    stopQueue([self] {
        self->stopTransaction(false, schemaDraftCount(self->draftItems.read([](auto& i) { return i.size(); })),
                              "Draft sync failed on low connectivity");
        self->showToast(localized("draft_sync_error", "Unfortunately, there was a problem syncing your offline drafts."),
                        "info");
    });
}

// The toast travels as a "native__displayToast" page reference: keys in the order type, attributes
// (title, toastURL, variant); the texts are written as JSON strings.
void DraftStatusViewModel::showToast(const std::string& message, const std::string& variant) {
    using platform::foundation::JSON;
    // dump() adds the quotation marks and escapes the text, so a message with quotes or line
    // breaks cannot break the surrounding JSON.
    const auto pageReference = R"({"type":"native__displayToast","attributes":{"title":)" + JSON(message).dump() +
                               R"(,"toastURL":"","variant":)" + JSON(variant).dump() + "}}";
    auto destination = tessaline::DestinationFactory::create(pageReference, std::nullopt, {});
    // Without a destination or a navigation object the toast is skipped silently.
    if (destination && navigation_) navigation_->go(*destination);
}

}  // namespace nolvaren
