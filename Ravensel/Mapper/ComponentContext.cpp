/*
 * Builds the context handed to components and compares two of them. The comparison is what
 * RowTemplate and UVMMap use to decide whether their inputs are unchanged, so a field left out of
 * it would let a changed context pass for the old one.
 */
#include "Ravensel/Mapper/ComponentContext.h"

#include "Ravensel/BaseComponents/ViewModels/ListViewModelRepresentation.h"
#include "Ravensel/Providers/DataProvider/DataProvider.h"
#include "Tessaline/PlatformAPI.h"

namespace ravensel {

ComponentContext::ComponentContext(
    std::optional<RecordRepresentation> record, std::shared_ptr<DataProvider> dataProvider,
    std::shared_ptr<tessaline::PlatformAPI> platformAPI, std::shared_ptr<ListViewModelRepresentation> viewModel,
    std::optional<std::string> bundleId, std::optional<kestrimo::FreeJSONObject> properties,
    std::optional<LoadingContext> loadingContext, std::optional<std::string> transactionId)
    : record(std::move(record)),
      dataProvider(std::move(dataProvider)),
      platformAPI(std::move(platformAPI)),
      viewModel(std::move(viewModel)),
      bundleId(std::move(bundleId)),
      properties(std::move(properties)),
      loadingContext(loadingContext.value_or(LoadingContext::initialLoad)),
      transactionId_(std::move(transactionId)) {}

bool ComponentContext::operator==(const ComponentContext& other) const {
    // Presence is compared first, so the other record is dereferenced only when both exist; two
    // absent records are equal.
    const bool sameRecord = record.has_value() == other.record.has_value() &&
                            (!record || record->hasSameValues(*other.record));
    // The shared pointers compare by address: a provider changed in place still counts as equal,
    // and two separate ones with the same contents do not.
    return sameRecord && dataProvider == other.dataProvider && platformAPI == other.platformAPI &&
           viewModel == other.viewModel && bundleId == other.bundleId && properties == other.properties &&
           loadingContext == other.loadingContext && transactionId_ == other.transactionId_;
}

}  // namespace ravensel
