// The contract a record list renders: the rows it shows, the height of one row (shared by the list and
// its rows), the load's LoadingState, and a way to load again. The record components' list view model
// and the offline screens' list view models implement it; list views and row components see only this
// contract, directly or through ComponentContext::viewModel.
//
// Implementations announce every change through objectWillChange (ObservableObject), so views that show
// the object rebuild.
//
// Thread safety: main queue. The setters are called there; reload() is called there and may start
// background work whose results are published back on the main queue.
#pragma once

#include "Platform/Reactive/ObservableObject.h"
#include "Ravensel/BaseComponents/ViewModels/RecordRows.h"
#include "Ravensel/Export.h"
#include "Ravensel/Providers/DataProvider/Models/LoadingState.h"
#include "Ravensel/Providers/DataProvider/Models/RecordRepresentation.h"

#include <memory>
#include <vector>

namespace ravensel {

class RAVENSEL_EXPORT ListViewModelRepresentation : public platform::reactive::ObservableObject {
public:
    // The rows shown, in display order.
    virtual std::vector<RecordRepresentation> records() const = 0;
    // The same rows without a copy, for lists that build only the rows they show; here a copy of records().
    virtual std::shared_ptr<const std::vector<RecordRepresentation>> sharedRecords() const {
        return std::make_shared<const std::vector<RecordRepresentation>>(records());
    }
    // The same rows as a source the list asks for the rows it builds (RecordRows.h); here over
    // sharedRecords(). A model whose records are made from other data may make each when it is asked for.
    virtual std::shared_ptr<const RecordRows> recordRows() const {
        return std::make_shared<const VectorRecordRows>(sharedRecords());
    }
    virtual void setRecords(std::vector<RecordRepresentation> records) = 0;
    // The height of one row, in points.
    virtual double rowHeight() const = 0;
    virtual void setRowHeight(double rowHeight) = 0;
    virtual LoadingState loadingState() const = 0;
    virtual void setLoadingState(LoadingState loadingState) = 0;
    // Loads the rows again.
    virtual void reload() = 0;
};

}  // namespace ravensel
