// The model behind the draft screens: it finds the runtime service manager ("GallowinManager", 1) in the
// platform API's registry, asks it once for the worker's draft manager, mirrors the queue's state and items,
// forwards start, pause and delete, and fetches the record behind a draft for the detail screen.
//
// Every published change is made on the main queue in blocks scheduled in the order the answers came.
// Callbacks that outlive a call hold the model weakly; a released model unsubscribes its change listener
// once. Log lines go to AppLogger with the type "Tarvelle/DraftModel".
//
// Thread safety: the screens call it on the main thread; the manager may answer on any thread.
#pragma once

#include "Dastrel/Sources/Core/DraftManagerState.h"
#include "Platform/Foundation/Result.h"
#include "Platform/Reactive/ObservableObject.h"
#include "Platform/Reactive/Published.h"
#include "Tarvelle/Export.h"

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace dastrel {
class DataServiceProtocol;
class DraftManagerProtocol;
class DraftManagerUnsubscribe;
}  // namespace dastrel
namespace tessaline {
class PlatformAPI;
}

namespace tarvelle {

class TARVELLE_EXPORT DraftModel : public platform::reactive::ObservableObject,
                                   public std::enable_shared_from_this<DraftModel> {
public:
    static constexpr const char* kLogType = "Tarvelle/DraftModel";
    using RemoveCallback = std::function<void(platform::foundation::Result<dastrel::DraftManagerState>)>;

    // Creates the model and starts acquiring the draft manager; never fails (failures are logged).
    static std::shared_ptr<DraftModel> make(std::shared_ptr<tessaline::PlatformAPI> platformAPI);
    ~DraftModel() override;

    DraftModel(const DraftModel&) = delete;
    DraftModel& operator=(const DraftModel&) = delete;

    platform::reactive::Published<dastrel::DraftQueueState> queueState{*this, dastrel::DraftQueueState::waiting};
    platform::reactive::Published<std::vector<dastrel::DraftQueueItem>> drafts{*this, {}};
    platform::reactive::Published<std::optional<std::string>> recordDetails{*this, std::nullopt};

    void startQueue();
    void stopQueue();
    // Removes every queued draft, one removal per item, without waiting between them.
    void clearAllDrafts();
    // Removes one draft; `callback` gets the manager's result. Without a manager it is never called.
    void removeDraft(const dastrel::DraftQueueItem& draft, RemoveCallback callback = {});
    // Fetches the record the draft targets into `recordDetails` (unchanged when the draft has no target).
    void fetchDraftDetails(const dastrel::DraftQueueItem& draft);

    bool hasDraftManager() const;

private:
    explicit DraftModel(std::shared_ptr<tessaline::PlatformAPI> platformAPI);

    std::shared_ptr<dastrel::DraftManagerProtocol> manager() const;
    void acquireDraftManager();
    void adoptDraftManager(std::shared_ptr<dastrel::DraftManagerProtocol> manager);
    void updateState(const dastrel::DraftManagerState& state);
    void setRecordDetails(std::string text);
    void fetchRecord(const std::shared_ptr<dastrel::DataServiceProtocol>& dataService, const std::string& targetId,
                     const std::string& apiName);

    const std::shared_ptr<tessaline::PlatformAPI> platformAPI_;
    mutable std::mutex mutex_;
    std::shared_ptr<dastrel::DraftManagerProtocol> draftManager_;
    std::shared_ptr<dastrel::DraftManagerUnsubscribe> draftListenerUnsubscribe_;
};

}  // namespace tarvelle
