// The record display card's model for a layout node: fetches the node's record ("recordId" of
// "objectApiName", with the "fields" texts) and then its object's description through the context's data
// provider, both cache-and-network and outside the page's transaction, one after the other off the main
// queue; then, in one main-queue block, publishes the card model (title from "<objectApiName>.Name", else
// "name"; the object API name as label; the object's icon) and then the loading state.
//
// Outcomes: a fetched record ends in `complete` (without icon when the description failed); a failed
// record fetch ends in `error` with no card model (the card looks the same, standard icon only); without
// a data provider nothing is requested and it ends in `complete` with no card model. The fetch holds the
// model until it has published; it is never cancelled.
//
// Thread safety: made and read on the main thread; published fields are written only on the main queue.
#pragma once

#include "Kestrimo/UVM/UVMView.h"
#include "Platform/Reactive/ObservableObject.h"
#include "Platform/Reactive/Published.h"
#include "Ravensel/BaseComponents/ViewModels/QuorvaneRecordDisplayViewModel.h"
#include "Ravensel/Export.h"
#include "Ravensel/Mapper/ComponentContext.h"
#include "Ravensel/Providers/DataProvider/Models/LoadingState.h"
#include "Ravensel/Providers/DataProvider/Models/RecordRepresentation.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace ravensel {

class DataProvider;
class ObjectRepresentation;

class RAVENSEL_EXPORT RVLRecordDisplayViewModel : public platform::reactive::ObservableObject,
                                                  public std::enable_shared_from_this<RVLRecordDisplayViewModel> {
public:
    // A model that has started its fetch, or null when the node lacks a text "recordId" or
    // "objectApiName" ("fields" that is no list of texts counts as none).
    static std::shared_ptr<RVLRecordDisplayViewModel> make(const kestrimo::UVMView& model,
                                                           const ComponentContext& context);
    // A finished model of a record at hand: label the object type, title the "Name" field, the record's
    // own icon; nothing is fetched.
    explicit RVLRecordDisplayViewModel(const RecordRepresentation& record);

    std::optional<QuorvaneRecordDisplayViewModel> quorvaneRecordDisplayViewModel() const {
        return quorvaneRecordDisplayViewModel_.get();
    }

    platform::reactive::Published<std::optional<RecordRepresentation>> record{*this, std::nullopt};
    platform::reactive::Published<LoadingState> loadingState{*this, LoadingState::loading};
    const std::shared_ptr<DataProvider> dataProvider;

private:
    explicit RVLRecordDisplayViewModel(std::shared_ptr<DataProvider> dataProvider);

    void getRecord(std::string recordId, std::string objectType, std::vector<std::string> fields);
    void fetchObjectInfo(std::string objectType, std::optional<RecordRepresentation> fetched);
    // On the main queue: the card model (when there is a record), then the state.
    void publish(std::string objectType, std::optional<RecordRepresentation> fetched,
                 std::optional<ObjectRepresentation> object, LoadingState state);

    platform::reactive::Published<std::optional<QuorvaneRecordDisplayViewModel>> quorvaneRecordDisplayViewModel_{
        *this, std::nullopt};
};

}  // namespace ravensel
