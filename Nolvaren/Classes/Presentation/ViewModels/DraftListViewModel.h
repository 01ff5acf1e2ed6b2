// The model behind the drafts list: reads the draft queue through the draft manager of the service
// "GallowinManager", looks up the metadata of every object type the drafts target (one query per type,
// all at once) and publishes the drafts as rows with a loading flag: each draft becomes one row record when
// the list first asks for its row (DraftRowRecords), so a list that shows ten of 500 drafts decodes ten
// error bodies. It reloads on every draft-manager change and deletes single drafts on request.
//
// Row record `fields`: "id" {"value": draft id}, "operationType" (raw text), "timestamp" {"value"},
// "state" {"value": raw text}, "errors" (list of texts), "unresolvable" (Bool), "labelPlural" {"value"}.
//
// Queue: the published fields change only on the main queue. Loads run on a shared queue; answers may
// come on any thread. Loads publish in the order they end, except that a load ending after a
// later-started load has published changes neither the rows nor the flag. Failures write one line
// "DraftsListViewModel -- ..." through the platform API's logger. Callbacks hold the model weakly; a
// released model ends its change listener once.
#pragma once

#include "Dastrel/Sources/Core/DraftQueueItem.h"
#include "Nolvaren/Export.h"
#include "Nolvaren/Classes/Presentation/ViewModels/DraftRowRecords.h"
#include "Nolvaren/Classes/Presentation/ViewModels/DraftsListError.h"
#include "Platform/Reactive/ObservableObject.h"
#include "Platform/Reactive/Published.h"
#include "Ravensel/Providers/DataProvider/Models/ObjectRepresentation.h"
#include "Ravensel/Providers/DataProvider/Models/RecordRepresentation.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace dastrel {
class DraftManagerProtocol;
class DraftManagerUnsubscribe;
}  // namespace dastrel
namespace ravensel {
class DataProvider;
}
namespace tessaline {
class Logger;
class PlatformAPI;
}  // namespace tessaline

namespace nolvaren {

class NOLVAREN_EXPORT DraftListViewModel final : public platform::reactive::ObservableObject,
                                                 public std::enable_shared_from_this<DraftListViewModel> {
public:
    // A model with no rows that registers its change listener in the background; the creator asks for
    // the first load with getDraftRows().
    static std::shared_ptr<DraftListViewModel> create(std::shared_ptr<tessaline::PlatformAPI> api,
                                                      std::shared_ptr<ravensel::DataProvider> dataProvider);
    // Ends the change listener, once.
    ~DraftListViewModel() override;
    DraftListViewModel(const DraftListViewModel&) = delete;
    DraftListViewModel& operator=(const DraftListViewModel&) = delete;

    platform::reactive::Published<bool> isLoading{*this, false};
    // One row per draft, in the order of the draft queue; its rows are asked for on the main thread.
    platform::reactive::Published<std::shared_ptr<const DraftRowRecords>> records{
        *this, std::make_shared<const DraftRowRecords>(std::vector<dastrel::DraftQueueItem>{},
                                                       std::vector<ravensel::ObjectRepresentation>{}, nullptr)};

    // Starts a load and returns at once; its result reaches `records` on the main queue.
    void getDraftRows();
    // Removes the draft action `id` in the background and reloads on success; a refusal is logged and
    // changes nothing.
    void deleteDraft(const std::string& id);

    // The row records of `items`, in order, made at once, with the first matching object info of each;
    // unreadable error bodies are logged through `logger` (when given) and give no messages.
    static std::vector<ravensel::RecordRepresentation> toRecordRep(
        const std::vector<dastrel::DraftQueueItem>& items, const std::vector<ravensel::ObjectRepresentation>& objectTypeInfo,
        const std::shared_ptr<tessaline::Logger>& logger);

private:
    struct Token {};

public:
    DraftListViewModel(Token, std::shared_ptr<tessaline::PlatformAPI> api,
                       std::shared_ptr<ravensel::DataProvider> dataProvider);

private:
    using Manager = std::shared_ptr<dastrel::DraftManagerProtocol>;
    using Failure = std::function<void(DraftsListError)>;

    void getDraftManager(std::function<void(Manager)> next, Failure failed);
    void loadRows(std::uint64_t load);
    void fetchObjectInfos(std::uint64_t load, std::vector<dastrel::DraftQueueItem> items);
    void publish(std::uint64_t load, std::vector<dastrel::DraftQueueItem> items,
                 std::vector<ravensel::ObjectRepresentation> infos);
    void failLoad(std::uint64_t load, const DraftsListError& error);
    void registerDraftManagerOnChangedListener();
    void handleError(const DraftsListError& error) const;

    const std::shared_ptr<tessaline::PlatformAPI> api_;
    const std::shared_ptr<ravensel::DataProvider> dataProvider_;
    std::shared_ptr<dastrel::DraftManagerUnsubscribe> draftManagerUnsubscriber_;  // main queue
    std::atomic<std::uint64_t> loadsStarted_{0};
    std::uint64_t latestPublishedLoad_ = 0;  // main queue
};

}  // namespace nolvaren
