// What every native component built from a layout node receives next to its node: the record it shows
// (if any), the DataProvider, the host's PlatformAPI, the list view model its rows belong to, the host's
// bundle id for texts of the layout, free-form host properties, why the page is loading and the page's
// instrumentation transaction. The page host makes the root context; containers and lists pass it down,
// and each list row gets a copy carrying the row's record.
//
// A value type: a copy shares the referenced provider, platform API and view model. Every field can be
// changed on a copy except `transactionId`, fixed when the context is made.
//
// Thread safety: a value type; the objects it refers to have their own contracts.
#pragma once

#include "Kestrimo/UVM/FreeJSONValue.h"
#include "Ravensel/Export.h"
#include "Ravensel/Providers/DataProvider/Models/LoadingContext.h"
#include "Ravensel/Providers/DataProvider/Models/RecordRepresentation.h"

#include <memory>
#include <optional>
#include <string>

namespace tessaline {
class PlatformAPI;
}

namespace ravensel {

class DataProvider;
class ListViewModelRepresentation;

class RAVENSEL_EXPORT ComponentContext {
public:
    // An absent `loadingContext` is stored as LoadingContext::initialLoad; the rest is stored as given.
    explicit ComponentContext(std::optional<RecordRepresentation> record = std::nullopt,
                              std::shared_ptr<DataProvider> dataProvider = nullptr,
                              std::shared_ptr<tessaline::PlatformAPI> platformAPI = nullptr,
                              std::shared_ptr<ListViewModelRepresentation> viewModel = nullptr,
                              std::optional<std::string> bundleId = std::nullopt,
                              std::optional<kestrimo::FreeJSONObject> properties = std::nullopt,
                              std::optional<LoadingContext> loadingContext = std::nullopt,
                              std::optional<std::string> transactionId = std::nullopt);

    std::optional<RecordRepresentation> record;
    std::shared_ptr<DataProvider> dataProvider;
    std::shared_ptr<tessaline::PlatformAPI> platformAPI;
    std::shared_ptr<ListViewModelRepresentation> viewModel;
    // Names the bundle whose string tables resolve tokens taken from layout documents.
    std::optional<std::string> bundleId;
    std::optional<kestrimo::FreeJSONObject> properties;
    LoadingContext loadingContext;

    // The page load's transaction, passed on to DataProvider calls made for the page.
    const std::optional<std::string>& transactionId() const { return transactionId_; }

    // Equal when every field is: the same provider, platform API and view model objects, and a record with
    // the same values (RecordRepresentation::hasSameValues), not only the same identity.
    bool operator==(const ComponentContext& other) const;

private:
    std::optional<std::string> transactionId_;
};

}  // namespace ravensel
