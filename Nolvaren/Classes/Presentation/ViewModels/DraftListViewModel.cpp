/*
 * Runs each load of the drafts list as a chain of callbacks: request the draft manager, read its
 * queue, query the object info of each distinct target type, then publish the rows. Every load
 * carries a number taken when it was asked for, and the main-queue blocks compare it with the
 * newest published one to drop late results. A failure at any step leaves the chain through
 * failLoad, which logs it and lowers the loading flag. Deletions and draft-manager changes start
 * the same chain again through getDraftRows.
 */
#include "Nolvaren/Classes/Presentation/ViewModels/DraftListViewModel.h"

#include "Dastrel/Sources/Core/DraftManagerProtocol.h"
#include "Gallowin/Domain/Service/GallowinRequesting.h"
#include "Platform/Dispatch/DispatchQueue.h"
#include "Ravensel/Providers/DataProvider/DataProvider.h"
#include "Tessaline/Logger.h"
#include "Tessaline/PlatformAPI.h"
#include "Tessaline/ServiceProvider.h"

#include <algorithm>
#include <mutex>
#include <set>

namespace nolvaren {

namespace {

using dastrel::DraftQueueItem;
using platform::dispatch::DispatchQueue;
using platform::dispatch::QualityOfService;
using ravensel::ObjectRepresentation;
using ravensel::RecordRepresentation;
using Kind = DraftsListError::Kind;

// Always posts, even from the main queue, so blocks run in the order they were posted and never
// inside the caller's own turn.
void toMainQueue(std::function<void()> block) { DispatchQueue::main()->async(std::move(block)); }
void inBackground(std::function<void()> block) {
    DispatchQueue::global(QualityOfService::userInitiated)->async(std::move(block));
}

// The set drops duplicates, so items for Account, Contact and Account give two queries, not three.
// Items without a target name add nothing, and the result may be empty.
std::vector<std::string> objectTypes(const std::vector<DraftQueueItem>& items) {
    std::set<std::string> types;
    for (const auto& item : items) {
        if (auto type = item.targetApiName()) types.insert(*type);
    }
    return {types.begin(), types.end()};
}

// The collected answers of one load's metadata queries: the first failure fails the load once, and the
// last answer of a load without failure completes it.
struct InfoGathering {
    // Guards the fields below, since the answers may come on different threads at once.
    std::mutex mutex;
    // Answers still awaited. It must hold the full count before the first query is sent.
    std::size_t remaining = 0;
    bool failed = false;
    std::vector<ObjectRepresentation> infos;
};

}  // namespace

// The listener is registered here and not in the constructor because registration calls
// shared_from_this(), which works only once a shared_ptr owns the model.
std::shared_ptr<DraftListViewModel> DraftListViewModel::create(std::shared_ptr<tessaline::PlatformAPI> api,
                                                               std::shared_ptr<ravensel::DataProvider> dataProvider) {
    auto model = std::make_shared<DraftListViewModel>(Token{}, std::move(api), std::move(dataProvider));
    model->registerDraftManagerOnChangedListener();
    return model;
}

DraftListViewModel::DraftListViewModel(Token, std::shared_ptr<tessaline::PlatformAPI> api,
                                       std::shared_ptr<ravensel::DataProvider> dataProvider)
    : api_(std::move(api)), dataProvider_(std::move(dataProvider)) {}

// The unsubscriber is null when registration failed. A successful registration holds the model
// until the unsubscriber is stored, so the destructor cannot run between the two.
DraftListViewModel::~DraftListViewModel() {
    if (auto unsubscriber = std::exchange(draftManagerUnsubscriber_, nullptr)) (*unsubscriber)();
}

// Ends in `next` or `failed`. A missing platform API, provider or service calls `failed` before
// this returns; otherwise the continuation runs on whatever thread the service answers on, so
// callers that touch published fields must post to the main queue themselves.
void DraftListViewModel::getDraftManager(std::function<void(Manager)> next, Failure failed) {
    const auto& provider = api_ ? api_->serviceProvider() : nullptr;
    auto service = provider ? provider->service<gallowin::GallowinRequesting>({"GallowinManager", 1}) : nullptr;
    if (!service) return failed({Kind::vsdkServiceNotAvailable});
    std::weak_ptr<DraftListViewModel> weak = shared_from_this();
    service->requestDraftManager([weak, next = std::move(next), failed = std::move(failed)](
                                     Manager manager, platform::foundation::ErrorPtr error) {
        if (error || !manager || weak.expired()) return failed({Kind::draftManagerNotAvailable});
        next(std::move(manager));
    });
}

void DraftListViewModel::getDraftRows() {
    // Numbered at the call and not in the background block, so the numbers follow the order of
    // requests even when the blocks start in another order.
    const auto load = ++loadsStarted_;
    std::weak_ptr<DraftListViewModel> weak = shared_from_this();
    // Posted before the background work is queued, so the flag goes up before this load's own
    // result can lower it.
    toMainQueue([weak] {
        if (auto self = weak.lock()) self->isLoading = true;
    });
    inBackground([self = shared_from_this(), load] { self->loadRows(load); });
}

// The callbacks of the chain hold the model strongly, so a load under way keeps it alive until its
// last step has run.
void DraftListViewModel::loadRows(std::uint64_t load) {
    auto self = shared_from_this();
    auto failed = [self, load](const DraftsListError& error) { self->failLoad(load, error); };
    getDraftManager(
        [self, load, failed](Manager manager) {
            manager->getQueue([self, load, failed](platform::foundation::Result<dastrel::DraftManagerState> result) {
                if (result.isFailure()) return failed({Kind::draftQueueNotAvailable, result.error()});
                self->fetchObjectInfos(load, std::move(result).value().items);
            });
        },
        failed);
}

// Sends all queries without waiting between them; the answer that brings the count to zero
// publishes. With three types `remaining` goes 3, 2, 1, 0 and the third success completes the
// load.
void DraftListViewModel::fetchObjectInfos(std::uint64_t load, std::vector<DraftQueueItem> items) {
    const auto types = objectTypes(items);
    // Without a type there would be no answer to complete the load, so the rows are published
    // directly, with no object infos.
    if (types.empty()) return publish(load, std::move(items), {});
    auto gathering = std::make_shared<InfoGathering>();
    gathering->remaining = types.size();
    // One constant copy serves all the callbacks, instead of one copy of the list in each.
    auto sharedItems = std::make_shared<const std::vector<DraftQueueItem>>(std::move(items));
    auto self = shared_from_this();
    for (const auto& type : types) {
        dataProvider_->objectInfo(
            type, ravensel::RavenselCachePolicy::cacheAndNetwork, std::nullopt,
            [self, load, type, gathering, sharedItems](platform::foundation::Result<ObjectRepresentation> result) {
                std::unique_lock lock(gathering->mutex);
                // The failure has already ended this load, so later answers must neither report
                // again nor publish.
                if (gathering->failed) return;
                if (result.isFailure()) {
                    gathering->failed = true;
                    // Released before calling out, so that failLoad and the logger do not run
                    // under the lock.
                    lock.unlock();
                    return self->failLoad(load, {Kind::objectLayoutNotAvailable, nullptr, type});
                }
                // The infos gather in order of arrival, not of `types`. That is harmless because
                // rowRecord finds them by object type.
                gathering->infos.push_back(std::move(result).value());
                if (--gathering->remaining > 0) return;
                auto infos = std::move(gathering->infos);
                lock.unlock();
                self->publish(load, *sharedItems, std::move(infos));
            });
    }
}

// Building the row holder decodes nothing, so it is cheap for a long queue. The holder is constant
// and shared, and the main queue only swaps the pointer.
void DraftListViewModel::publish(std::uint64_t load, std::vector<DraftQueueItem> items,
                                 std::vector<ObjectRepresentation> infos) {
    auto self = shared_from_this();
    auto rows =
        std::make_shared<const DraftRowRecords>(std::move(items), std::move(infos), api_ ? api_->logger() : nullptr);
    toMainQueue([self, load, rows = std::move(rows)] {
        // If load 2 publishes first, load 1 finds 1 < 2 and changes nothing. If load 1 comes
        // first, both are shown in turn.
        if (load < self->latestPublishedLoad_) return;
        self->latestPublishedLoad_ = load;
        self->isLoading = false;
        self->records = rows;
    });
}

// Logs at once on the calling thread, even for an outdated load. The old rows stay, and
// latestPublishedLoad_ is not advanced, so an earlier load still running may yet publish.
void DraftListViewModel::failLoad(std::uint64_t load, const DraftsListError& error) {
    handleError(error);
    auto self = shared_from_this();
    toMainQueue([self, load] {
        if (load < self->latestPublishedLoad_) return;
        self->isLoading = false;
    });
}

// The rows are not edited here: the draft leaves the list only when the reload after a successful
// removal publishes.
void DraftListViewModel::deleteDraft(const std::string& id) {
    inBackground([self = shared_from_this(), id] {
        auto failed = [self](const DraftsListError& error) { self->handleError(error); };
        self->getDraftManager(
            [self, id, failed](Manager manager) {
                manager->removeItem(id, [self, failed](platform::foundation::Result<dastrel::DraftManagerState> result) {
                    if (result.isFailure()) return failed({Kind::deleteFailed, result.error()});
                    self->getDraftRows();
                });
            },
            failed);
    });
}

void DraftListViewModel::registerDraftManagerOnChangedListener() {
    inBackground([self = shared_from_this()] {
        self->getDraftManager(
            [self](Manager manager) {
                // The listener stays registered until the model's destructor ends it, so a strong
                // reference held in it could keep that destructor from ever running.
                std::weak_ptr<DraftListViewModel> weak = self;
                auto unsubscriber = manager->registerOnChangedListener(
                    [weak](const auto&, auto, const auto&) {
                        if (auto model = weak.lock()) model->getDraftRows();
                    });
                // Stored on the main queue, where the member belongs. The strong `self` keeps the
                // model alive until this is done.
                toMainQueue([self, unsubscriber] { self->draftManagerUnsubscriber_ = unsubscriber; });
            },
            [self](const DraftsListError& error) { self->handleError(error); });
    });
}

// Without a platform API or a logger the error is dropped silently.
void DraftListViewModel::handleError(const DraftsListError& error) const {
    if (auto logger = api_ ? api_->logger() : nullptr) logger->log(error.logLine(), tessaline::LogLevel::error);
}

// Decodes every error body right away, unlike DraftRowRecords::at, which makes a row on demand
// through the same rowRecord.
std::vector<RecordRepresentation> DraftListViewModel::toRecordRep(const std::vector<DraftQueueItem>& items,
                                                                  const std::vector<ObjectRepresentation>& objectTypeInfo,
                                                                  const std::shared_ptr<tessaline::Logger>& logger) {
    std::vector<RecordRepresentation> rows;
    rows.reserve(items.size());
    for (const auto& item : items) rows.push_back(DraftRowRecords::rowRecord(item, objectTypeInfo, logger));
    return rows;
}

}  // namespace nolvaren
