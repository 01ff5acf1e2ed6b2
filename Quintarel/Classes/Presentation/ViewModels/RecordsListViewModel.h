// A fixed list of records for a record list: the rows (records made beforehand, or a source that makes
// each when the list asks for it), their height and the loading state as plain stored values. Changing
// them notifies nobody; a list that should show other rows is given a new model. reload() does nothing,
// as the model has no source to load from.
//
// Thread safety: main queue, like every list view model.
#pragma once

#include "Quintarel/Export.h"
#include "Ravensel/BaseComponents/ViewModels/ListViewModelRepresentation.h"

#include <memory>
#include <vector>

namespace quintarel {

class QUINTAREL_EXPORT RecordsListViewModel final : public ravensel::ListViewModelRepresentation {
public:
    RecordsListViewModel(std::vector<ravensel::RecordRepresentation> records, double rowHeight,
                         ravensel::LoadingState loadingState)
        : rowHeight_(rowHeight), loadingState_(loadingState) {
        setRecords(std::move(records));
    }
    // The rows of `rows`, which the list asks for as it builds them; records() and sharedRecords() make
    // them all.
    RecordsListViewModel(std::shared_ptr<const ravensel::RecordRows> rows, double rowHeight,
                         ravensel::LoadingState loadingState)
        : rows_(std::move(rows)), rowHeight_(rowHeight), loadingState_(loadingState) {}

    std::vector<ravensel::RecordRepresentation> records() const override { return records_ ? *records_ : rows_->all(); }
    std::shared_ptr<const std::vector<ravensel::RecordRepresentation>> sharedRecords() const override {
        return records_ ? records_ : std::make_shared<const std::vector<ravensel::RecordRepresentation>>(rows_->all());
    }
    std::shared_ptr<const ravensel::RecordRows> recordRows() const override { return rows_; }
    void setRecords(std::vector<ravensel::RecordRepresentation> records) override {
        records_ = std::make_shared<const std::vector<ravensel::RecordRepresentation>>(std::move(records));
        rows_ = std::make_shared<const ravensel::VectorRecordRows>(records_);
    }
    double rowHeight() const override { return rowHeight_; }
    void setRowHeight(double rowHeight) override { rowHeight_ = rowHeight; }
    ravensel::LoadingState loadingState() const override { return loadingState_; }
    void setLoadingState(ravensel::LoadingState loadingState) override { loadingState_ = loadingState; }
    void reload() override {}

private:
    std::shared_ptr<const std::vector<ravensel::RecordRepresentation>> records_;  // null for rows made on demand
    std::shared_ptr<const ravensel::RecordRows> rows_;
    double rowHeight_;
    ravensel::LoadingState loadingState_;
};

}  // namespace quintarel
