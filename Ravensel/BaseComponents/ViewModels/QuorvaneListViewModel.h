// The view model of the record-list nodes ("rvl/list", "rvl/timedList"): queries the node's object type
// through the context's DataProvider (the query first, then the object's label and theme), turns the rows
// into records and publishes the object's label as title, the records and the LoadingState. With
// "swipeActions" on the node (and navigation in the platform API) it owns the swipe-action model and
// fetches its quick actions before it publishes. Every load ends with one "ComponentLoad" event.
//
// Loads are never cancelled and publish in the order they end, in one main-queue block each; a load that
// ends after a later-started load has published changes no field (its event is still written). A pull to
// refresh that fails on the network runs once more from the cache and, when that succeeds, publishes the
// cached title and records. A view model without a DataProvider goes straight to the error state.
//
// Thread safety: main thread (made, read, reloaded and published there); the fetches run on a global queue
// and hold the view model until they have published.
#pragma once

#include "Kestrimo/UVM/UVMView.h"
#include "Platform/Reactive/Published.h"
#include "Ravensel/BaseComponents/ViewModels/ListViewModelRepresentation.h"
#include "Ravensel/BaseComponents/ViewModels/QuorvaneSwipeActionViewModel.h"
#include "Ravensel/Export.h"
#include "Ravensel/Mapper/ComponentContext.h"
#include "Ravensel/Providers/DataProvider/Models/LoadingContext.h"
#include "Ravensel/Providers/DataProvider/Models/RavenselCachePolicy.h"
#include "Ravensel/Providers/Parsers/GraphQLParsing.h"
#include "Ravensel/Providers/QueryBuilders/QueryBuilding.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace platform::dispatch {
class DispatchQueue;
}

namespace platform::foundation {
template <class T>
class Result;
}

namespace tessaline {
class Logger;
class Navigation;
class PlatformAPI;
}  // namespace tessaline

namespace ravensel {

class DataProvider;
class ObjectRepresentation;

class RAVENSEL_EXPORT QuorvaneListViewModel : public ListViewModelRepresentation,
                                             public std::enable_shared_from_this<QuorvaneListViewModel> {
public:
    using TitleAndRecords = std::pair<std::string, std::vector<RecordRepresentation>>;

    // A list node's view model with the object query builder and parser; its first load has started.
    static std::shared_ptr<QuorvaneListViewModel> make(const kestrimo::UVMView& model, const ComponentContext& context);
    // The same with the caller's query builder and parser (the timed list's).
    static std::shared_ptr<QuorvaneListViewModel> make(const kestrimo::UVMView& model, const ComponentContext& context,
                                                       std::shared_ptr<QueryBuilding> queryBuilder,
                                                       std::shared_ptr<GraphQLParsing> graphqlParser);
    // From the parts; `receivedOn` is accepted and unused (results are published on the main queue).
    // `shownRows` is how many rows the list shows, for the load event's "hasViewMore" (negative counts as 0).
    static std::shared_ptr<QuorvaneListViewModel> make(
        std::optional<std::string> transactionId, std::optional<std::string> definition,
        std::shared_ptr<tessaline::PlatformAPI> api, std::string objectType, std::map<std::string, std::string> fields,
        std::map<std::string, std::string> fieldMap, std::int64_t size,
        std::optional<QuorvaneSwipeActionViewModel::SwipeActions> swipeActions, LoadingContext loadingContext,
        std::shared_ptr<DataProvider> provider, std::shared_ptr<QueryBuilding> queryBuilder,
        std::shared_ptr<GraphQLParsing> graphqlParser, std::shared_ptr<platform::dispatch::DispatchQueue> receivedOn,
        std::int64_t shownRows);

    // ListViewModelRepresentation
    std::vector<RecordRepresentation> records() const override { return *records_.get(); }
    std::shared_ptr<const std::vector<RecordRepresentation>> sharedRecords() const override { return records_.get(); }
    void setRecords(std::vector<RecordRepresentation> records) override {
        records_.set(std::make_shared<const std::vector<RecordRepresentation>>(std::move(records)));
    }
    double rowHeight() const override { return rowHeight_; }
    // Not published: rows report their height while they are built, and that starts no render.
    void setRowHeight(double rowHeight) override { rowHeight_ = rowHeight; }
    LoadingState loadingState() const override { return loadingState_.get(); }
    void setLoadingState(LoadingState loadingState) override { loadingState_.set(loadingState); }
    // Starts another load (getList()).
    void reload() override;

    // Starts a load: the state becomes loading at once; the result is published on the main queue later.
    void getList();

    std::string searchTerm;
    std::string title() const { return title_.get(); }
    platform::reactive::Publisher<std::string> titlePublisher() const { return title_.publisher(); }
    // The records as they are published, shared (they never change once published).
    platform::reactive::Publisher<std::shared_ptr<const std::vector<RecordRepresentation>>> recordsPublisher() const {
        return records_.publisher();
    }
    platform::reactive::Publisher<LoadingState> loadingStatePublisher() const { return loadingState_.publisher(); }
    std::int64_t size() const { return size_; }
    const std::string& objectType() const { return objectType_; }
    const std::map<std::string, std::string>& fields() const { return fields_; }
    const std::map<std::string, std::string>& fieldMap() const { return fieldMap_; }
    const std::shared_ptr<tessaline::Navigation>& navigation() const { return navigation_; }
    const std::shared_ptr<QuorvaneSwipeActionViewModel>& swipeActionViewModel() const { return swipeActionViewModel_; }
    LoadingContext loadingContext() const { return loadingContext_; }

private:
    struct Parts;
    explicit QuorvaneListViewModel(Parts parts);

    using Outcome = platform::foundation::Result<TitleAndRecords>;
    // One load: its number in start order and its start in milliseconds since 1970.
    struct Load {
        std::uint64_t number;
        double start;
    };
    using Done = std::function<void(Outcome)>;

    // Query, then object information, with `cachePolicy`; a network-only failure runs once more from the
    // cache.
    void getListData(RavenselCachePolicy cachePolicy, Done done);
    void fetchObjectInfo(RavenselCachePolicy cachePolicy, kestrimo::FreeJSONObject answer, Done done);
    void retryFromCacheOrFail(RavenselCachePolicy cachePolicy, platform::foundation::ErrorPtr error, Done done);
    std::vector<RecordRepresentation> parseResponse(const kestrimo::FreeJSONObject& answer,
                                                    const ObjectRepresentation& objectInfo) const;
    // The end of `load`: waits for the quick actions after a success, then publishes on the main queue.
    void finish(Load load, Outcome outcome);
    void publish(Load load, Outcome outcome);
    // Writes the "ComponentLoad" event of a load that started at `startTime` (milliseconds since 1970).
    void logComponentLoad(bool success, const std::optional<std::string>& statusMessage, std::int64_t startTime);

    platform::reactive::Published<std::string> title_{*this, std::string()};
    platform::reactive::Published<std::shared_ptr<const std::vector<RecordRepresentation>>> records_{
        *this, std::make_shared<const std::vector<RecordRepresentation>>()};
    platform::reactive::Published<LoadingState> loadingState_{*this, LoadingState::loading};
    double rowHeight_ = 40;
    std::int64_t size_;
    std::int64_t shownRows_;
    std::string objectType_;
    std::map<std::string, std::string> fields_;
    std::map<std::string, std::string> fieldMap_;
    std::shared_ptr<QuorvaneSwipeActionViewModel> swipeActionViewModel_;
    std::shared_ptr<tessaline::Navigation> navigation_;
    std::shared_ptr<DataProvider> dataProvider_;
    LoadingContext loadingContext_;
    std::shared_ptr<tessaline::Logger> logger_;
    std::shared_ptr<QueryBuilding> queryBuilder_;
    std::shared_ptr<GraphQLParsing> graphqlParser_;
    double durationStart_ = 0;
    std::shared_ptr<tessaline::PlatformAPI> platformAPI_;
    std::optional<std::string> definition_;
    std::optional<std::string> transactionId_;
    // Loads started, and the latest started load that has published (main thread).
    std::uint64_t loadsStarted_ = 0;
    std::uint64_t latestPublished_ = 0;
};

}  // namespace ravensel
