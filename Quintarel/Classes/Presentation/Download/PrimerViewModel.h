// The observable view of the offline primer and of the device's connection that the offline screens
// share: whether the device is online, the priming progress (the primer's own progress object, whose
// inner changes reach its observers directly), the primed records and the last-update text.
//
// At creation the model shows its initial values (online, no object types with NeverPrimed, no records,
// ""), starts its network monitor and posts its start-up to the main queue: it adopts the primer's
// progress and records, then registers as a listener; the registration tells it the records and the
// last-update text once more, so a change the primer made in between is not lost. From then on every
// change the primer reports is published.
//
// Queue: published values change on the main queue only, in the order the primer's calls and the
// monitor's reports arrived (they come from the primer's queue and the "Monitor" queue). The model keeps
// the primer weakly and the primer keeps its listener weakly: neither keeps the other alive. When the
// primer is gone, start-up, registration and performSync() do nothing. Create with make().
#pragma once

#include "Platform/Reactive/ObservableObject.h"
#include "Platform/Reactive/Published.h"
#include "Quintarel/Classes/Presentation/Download/PrimedRecords.h"
#include "Quintarel/Classes/Presentation/Download/PrimingProgressStatus.h"
#include "Quintarel/Classes/Presentation/Download/QuintarelStatus.h"
#include "Quintarel/Export.h"

#include <map>
#include <memory>
#include <string>

namespace ravensel {
class NetworkMonitorService;
}

namespace quintarel {

class PrimedRecordRows;
class QuintarelPrimer;

class QUINTAREL_EXPORT PrimerViewModel final : public platform::reactive::ObservableObject,
                                               public std::enable_shared_from_this<PrimerViewModel> {
public:
    static std::shared_ptr<PrimerViewModel> make(const std::shared_ptr<QuintarelPrimer>& primer);
    // Stops the network monitor and clears its handlers.
    ~PrimerViewModel() override;
    PrimerViewModel(const PrimerViewModel&) = delete;
    PrimerViewModel& operator=(const PrimerViewModel&) = delete;

    platform::reactive::Published<QuintarelStatus> connectivityStatus{*this, QuintarelStatus::online};
    platform::reactive::Published<std::shared_ptr<PrimingProgressStatus>> progressStatus{
        *this, std::make_shared<PrimingProgressStatus>(PrimingProgressStatus::Objects{})};
    platform::reactive::Published<std::shared_ptr<PrimedRecords>> primedRecords{
        *this, std::make_shared<PrimedRecords>(PrimedRecords::Records{})};
    platform::reactive::Published<std::string> lastUpdatedAt{*this, ""};

    // Asks the primer for a sync (which starts in the background); nothing when the primer is gone.
    // REQUIRES: main queue.
    void performSync();

    // The primed records of `objectType` as they stand now, as list rows with the object information of
    // the type's progress entry (none without an entry); no rows for a type without records. The rows share
    // the table's list of the type: no note is copied. The rows given last for the type are given again
    // while a list still holds them and they show the same list with the same information, so a page built
    // again converts nothing again; after any change new rows are made. REQUIRES: main queue.
    std::shared_ptr<const PrimedRecordRows> primedRecordRows(const std::string& objectType);

private:
    class Listener;
    struct Token {};

public:
    PrimerViewModel(Token, const std::shared_ptr<QuintarelPrimer>& primer);

private:
    void checkForConnectivity();
    void startUp();

    const std::unique_ptr<ravensel::NetworkMonitorService> networkMonitor_;
    const std::weak_ptr<QuintarelPrimer> packletPrimer_;
    std::shared_ptr<Listener> listener_;  // registered with the primer, which holds it weakly
    std::map<std::string, std::weak_ptr<const PrimedRecordRows>> rowsByType_;  // main queue
};

}  // namespace quintarel
