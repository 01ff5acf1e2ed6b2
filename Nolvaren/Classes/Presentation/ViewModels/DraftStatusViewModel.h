// The one model that watches the worker's queue of offline edits (drafts) and drives it without the
// user: it publishes the pending drafts and a syncing flag for the status badge, starts the queue when
// the device is online and drafts wait, stops it when nothing is left, the device is offline or the
// queue fails, merges a newly added draft into an earlier failed draft of the same record, gives up on a
// sync that makes no progress for 30 seconds (with a toast), and reports every sync run as a "DraftSync"
// performance transaction.
//
// Queue: the model's state (items, syncing flag, totals, transaction, timer) changes only on the main
// queue; draft-manager answers, change notifications and network changes hop there from any thread.
// Every closure the model hands out holds it weakly and does nothing once it is gone; the work those
// closures start holds it until that work ends. Create with create(); the model starts itself.
#pragma once

#include "Dastrel/Sources/Core/DraftManagerState.h"
#include "Dastrel/Sources/Core/DraftQueueItem.h"
#include "Nolvaren/Export.h"
#include "Platform/Reactive/ObservableObject.h"
#include "Platform/Reactive/Published.h"
#include "Tessaline/InstrumentationEvent.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace dastrel {
class DraftManagerProtocol;
class DraftManagerUnsubscribe;
}  // namespace dastrel
namespace gallowin {
class GallowinRequesting;
}
namespace ravensel {
class NetworkMonitorService;
}
namespace tessaline {
class Instrumentation;
class Navigation;
class ServiceProvider;
}  // namespace tessaline
namespace venhallow {
class FeatureFlagManager;
}

namespace nolvaren {

class NOLVAREN_EXPORT DraftStatusViewModel final : public platform::reactive::ObservableObject,
                                                   public std::enable_shared_from_this<DraftStatusViewModel> {
public:
    // A model that has started monitoring the network and posted its start-up to the main queue: read
    // the queue, register the change listener, start the queue when it should, then follow network
    // changes. A failed step (no draft manager, unreadable queue) ends the start-up there.
    static std::shared_ptr<DraftStatusViewModel> create(std::shared_ptr<gallowin::GallowinRequesting> vsdkService,
                                                        std::shared_ptr<venhallow::FeatureFlagManager> featureFlagManager,
                                                        std::shared_ptr<tessaline::Navigation> navigation,
                                                        std::shared_ptr<tessaline::Instrumentation> instrumentation,
                                                        std::shared_ptr<tessaline::ServiceProvider> serviceProvider);
    // Stops the network monitor, clears its handlers and ends the change listener once.
    ~DraftStatusViewModel() override;
    DraftStatusViewModel(const DraftStatusViewModel&) = delete;
    DraftStatusViewModel& operator=(const DraftStatusViewModel&) = delete;

    platform::reactive::Published<std::vector<dastrel::DraftQueueItem>> draftItems{*this, {}};
    platform::reactive::Published<bool> isSyncing{*this, false};

    // Main queue only, like every reader below.
    std::int64_t syncTotal() const { return syncTotal_; }
    const std::string& statusMessage() const { return statusMessage_; }
    const std::optional<std::string>& transactionID() const { return transactionID_; }
    // True when the first pending draft carries an upload error; only the first is looked at.
    bool hasDraftConflict() const;
    // True once the start-up ran to its end (the change listener registered, the network handler
    // installed); a change of the queue before then may be seen only at the next read of the queue.
    bool hasStartedUp() const { return startedUp_; }

private:
    struct Token {};

public:
    DraftStatusViewModel(Token, std::shared_ptr<gallowin::GallowinRequesting> vsdkService,
                         std::shared_ptr<venhallow::FeatureFlagManager> featureFlagManager,
                         std::shared_ptr<tessaline::Navigation> navigation,
                         std::shared_ptr<tessaline::Instrumentation> instrumentation,
                         std::shared_ptr<tessaline::ServiceProvider> serviceProvider);

private:
    using Manager = std::shared_ptr<dastrel::DraftManagerProtocol>;
    using Step = std::function<void()>;

    void startUp();
    void getDraftManager(std::function<void(Manager)> next);
    void getDraftQueue(std::function<void(dastrel::DraftManagerState)> next);
    void startQueue(Step next);
    void stopQueue(Step next);
    void updateDraftStatusState(Step next);
    // A network change: reads the queue and publishes its items, whatever the flag or a running sync.
    // Online, it then starts a sync that is due and never stops a running one (the monitor also reports
    // paths that change nothing, its first report among them); offline, a report that saw the connection
    // go first stops the queue.
    void followNetworkChange(bool connectionChanged);
    // Starts the queue as a sync: its transaction and its total.
    void startSync(Step next);
    void registerOnChangedListener(Step next);
    void handleChange(const dastrel::DraftManagerState& state, dastrel::DraftQueueItemOperationType type,
                      const dastrel::DraftQueueItem& item);
    void controlQueue(const dastrel::DraftManagerState& state, Step next);
    void reportSyncResult(const dastrel::DraftQueueItem& item, const dastrel::DraftManagerState& state,
                          dastrel::DraftQueueItemOperationType type);
    void checkAndReplace(const dastrel::DraftQueueItem& incomingDraft, const dastrel::DraftManagerState& state,
                         dastrel::DraftQueueItemOperationType type, Step next);
    void installNetworkHandler();

    bool draftQueueDisabled() const;
    bool shouldStartQueue() const;
    bool shouldStopQueue(const dastrel::DraftManagerState& state) const;
    bool didDraftSyncComplete(const dastrel::DraftQueueItem& item, const dastrel::DraftManagerState& state,
                              dastrel::DraftQueueItemOperationType type) const;
    bool didDraftSyncFail(const dastrel::DraftQueueItem& item, const dastrel::DraftManagerState& state,
                          dastrel::DraftQueueItemOperationType type) const;
    void startTransaction();
    void stopTransaction(bool draftStatus, std::uint32_t pendingDraftItemsCount, const std::string& errorString);
    void restartNetworkTimer();
    void cancelNetworkTimer();
    void networkTimerFired();
    void showToast(const std::string& message, const std::string& variant);

    const std::shared_ptr<gallowin::GallowinRequesting> vsdkService_;
    const std::shared_ptr<venhallow::FeatureFlagManager> featureFlagManager_;
    const std::shared_ptr<tessaline::Navigation> navigation_;
    const std::unique_ptr<ravensel::NetworkMonitorService> networkMonitor_;
    std::shared_ptr<dastrel::DraftManagerUnsubscribe> draftManagerUnsubscriber_;
    std::string statusMessage_;
    const std::shared_ptr<tessaline::Instrumentation> instrumentation_;
    std::optional<std::string> transactionID_;
    std::optional<tessaline::InstrumentationEvent> instrumentationEvent_;
    const std::shared_ptr<tessaline::ServiceProvider> serviceProvider_;
    std::int64_t syncTotal_ = 0;
    bool startedUp_ = false;
    // The cancel token of the armed time-out; set true to disarm it.
    std::shared_ptr<std::atomic<bool>> networkTimeoutCancelled_;
};

// The draft count as the schema message carries it: counts above 2^32-1 become 2^32-1.
NOLVAREN_EXPORT std::uint32_t schemaDraftCount(std::size_t count);

}  // namespace nolvaren
