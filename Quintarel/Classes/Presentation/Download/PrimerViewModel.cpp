#include "Quintarel/Classes/Presentation/Download/PrimerViewModel.h"

#include "Platform/Dispatch/DispatchQueue.h"
#include "Platform/Dispatch/QueueAssertion.h"
#include "Quintarel/Classes/Presentation/Download/PrimerListener.h"
#include "Quintarel/Classes/Presentation/Download/QuintarelPrimer.h"
#include "Quintarel/Classes/Presentation/Utils/PrimedRecordRows.h"
#include "Ravensel/Services/NetworkMonitorService.h"

namespace quintarel {

namespace {

// Runs `publish` on the main queue while the model still exists. Blocks posted from one thread run in
// the order they were posted, which keeps the primer's order.
template <class Publish>
void publishOnMain(const std::weak_ptr<PrimerViewModel>& weak, Publish publish) {
    platform::dispatch::DispatchQueue::main()->async([weak, publish = std::move(publish)] {
        if (auto model = weak.lock()) publish(*model);
    });
}

}  // namespace

// The primer's listener: hands every call to the main queue. It holds the model weakly.
class PrimerViewModel::Listener final : public PrimerListener {
public:
    explicit Listener(std::weak_ptr<PrimerViewModel> model) : model_(std::move(model)) {}

    void statusUpdated(const std::shared_ptr<PrimingProgressStatus>& status) override {
        publishOnMain(model_, [status](PrimerViewModel& model) { model.progressStatus = status; });
    }
    void primedRecordsUpdated(const std::shared_ptr<PrimedRecords>& records) override {
        publishOnMain(model_, [records](PrimerViewModel& model) { model.primedRecords = records; });
    }
    void lastUpdatedAt(const std::string& text) override {
        publishOnMain(model_, [text](PrimerViewModel& model) { model.lastUpdatedAt = text; });
    }

private:
    const std::weak_ptr<PrimerViewModel> model_;
};

std::shared_ptr<PrimerViewModel> PrimerViewModel::make(const std::shared_ptr<QuintarelPrimer>& primer) {
    auto model = std::make_shared<PrimerViewModel>(Token{}, primer);
    model->listener_ = std::make_shared<Listener>(model);
    model->checkForConnectivity();
    std::weak_ptr<PrimerViewModel> weak = model;
    platform::dispatch::DispatchQueue::main()->async([weak] {
        if (auto self = weak.lock()) self->startUp();
    });
    return model;
}

PrimerViewModel::PrimerViewModel(Token, const std::shared_ptr<QuintarelPrimer>& primer)
    : networkMonitor_(std::make_unique<ravensel::NetworkMonitorService>()), packletPrimer_(primer) {}

PrimerViewModel::~PrimerViewModel() {
    networkMonitor_->stopMonitoring();
    networkMonitor_->setNetStatusChangeHandler({});
    networkMonitor_->setDidStartMonitoringHandler({});
    networkMonitor_->setDidStopMonitoringHandler({});
}

// The handler runs on the monitor's queue and only hands the report to the main queue, where the model
// (the monitor's owner) reads the connection: the model is never kept alive, nor ended, by the monitor's
// queue. It is installed before the start so that the first report is heard.
void PrimerViewModel::checkForConnectivity() {
    std::weak_ptr<PrimerViewModel> weak = shared_from_this();
    networkMonitor_->setNetStatusChangeHandler([weak] {
        publishOnMain(weak, [](PrimerViewModel& model) {
            model.connectivityStatus =
                model.networkMonitor_->isConnected() ? QuintarelStatus::online : QuintarelStatus::offline;
        });
    });
    networkMonitor_->startMonitoring();
}

void PrimerViewModel::startUp() {
    DISPATCH_ASSERT_MAIN_THREAD();
    auto primer = packletPrimer_.lock();
    if (!primer) return;
    progressStatus = primer->progressStatus();
    primedRecords = primer->primedRecords();
    primer->addListenerWithCurrentState(listener_);
}

void PrimerViewModel::performSync() {
    DISPATCH_ASSERT_MAIN_THREAD();
    if (auto primer = packletPrimer_.lock()) primer->performSync();
}

// The kept rows are compared with the table's list under the table's lock, and new rows share that list:
// a change of the table's records in place gives the table a list of its own, so rows are never given for
// records that changed since they were made.
std::shared_ptr<const PrimedRecordRows> PrimerViewModel::primedRecordRows(const std::string& objectType) {
    DISPATCH_ASSERT_MAIN_THREAD();
    std::optional<ObjectTypeInfo> info;
    {
        const auto objects = progressStatus.get()->objects.get();
        if (const auto entry = objects.find(objectType); entry != objects.end()) info = entry->second->objectInfo.get();
    }
    auto& kept = rowsByType_[objectType];
    auto rows = kept.lock();
    primedRecords.get()->records.read([&](const PrimedRecords::Records& all) {
        static const SharedPrimedRecordList none;
        const auto found = all.find(objectType);
        const auto& notes = found == all.end() ? none : found->second;
        if (!rows || !rows->shows(notes, info))
            rows = std::make_shared<const PrimedRecordRows>(objectType, info, notes.share());
    });
    kept = rows;
    return rows;
}

}  // namespace quintarel
