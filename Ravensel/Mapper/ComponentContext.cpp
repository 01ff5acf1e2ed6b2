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

}  // namespace ravensel
