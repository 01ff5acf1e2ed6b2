// The base of searches: holds the search contract's fields with fixed initial values ("Search", an empty
// search text, state `loading`, no records, loading state `loading`, row height 40) and empty hooks. A
// concrete search subclasses it and overrides updateResults() and onSearchResultTapped(); the fields and
// reload() are not for overriding.
//
// The search text, state, records and loading state are published: every write, also of an equal value,
// first sends objectWillChange, then stores, then reaches the field's publisher. The hint and the row
// height notify nobody (a row writes its height while the list is being built).
//
// Thread safety: main queue; it takes no lock and never changes threads.
#pragma once

#include "Platform/Reactive/Published.h"
#include "Platform/Reactive/Publisher.h"
#include "Ravensel/BaseComponents/ViewModels/SearchListViewModelRepresentation.h"
#include "Ravensel/Export.h"

#include <memory>
#include <string>
#include <vector>

namespace ravensel {

class RAVENSEL_EXPORT QuorvaneSearchListViewModel : public SearchListViewModelRepresentation {
public:
    QuorvaneSearchListViewModel() = default;

    std::string searchHint() const final { return searchHint_; }
    void setSearchHint(std::string searchHint) final { searchHint_ = std::move(searchHint); }
    std::string searchTerm() const final { return searchTerm_.get(); }
    void setSearchTerm(std::string searchTerm) final { searchTerm_.set(searchTerm); }
    platform::reactive::Publisher<std::string> searchTermPublisher() const { return searchTerm_.publisher(); }
    SearchState searchState() const final { return searchState_.get(); }
    void setSearchState(SearchState searchState) final { searchState_.set(searchState); }
    platform::reactive::Publisher<SearchState> searchStatePublisher() const { return searchState_.publisher(); }
    // Every result record; results published as rows made on demand are all made here.
    std::vector<RecordRepresentation> records() const final { return records_.get()->all(); }
    std::shared_ptr<const std::vector<RecordRepresentation>> sharedRecords() const final;
    // The results as the list builds them: the list asks only for the rows it shows.
    std::shared_ptr<const RecordRows> recordRows() const final { return records_.get(); }
    void setRecords(std::vector<RecordRepresentation> records) final {
        setRecordRows(std::make_shared<const VectorRecordRows>(
            std::make_shared<const std::vector<RecordRepresentation>>(std::move(records))));
    }
    // Publishes `rows` as the results, as setRecords() does, for a search whose rows make their records when
    // they are asked for. REQUIRES: rows is not null.
    void setRecordRows(std::shared_ptr<const RecordRows> rows) { records_.set(std::move(rows)); }
    // The results as they are published, shared (they never change once published).
    platform::reactive::Publisher<std::shared_ptr<const RecordRows>> recordsPublisher() const {
        return records_.publisher();
    }
    LoadingState loadingState() const final { return loadingState_.get(); }
    void setLoadingState(LoadingState loadingState) final { loadingState_.set(loadingState); }
    platform::reactive::Publisher<LoadingState> loadingStatePublisher() const { return loadingState_.publisher(); }
    double rowHeight() const final { return rowHeight_; }
    void setRowHeight(double rowHeight) final { rowHeight_ = rowHeight; }

    // Empty here.
    void updateResults() override {}
    // Empty here.
    void onSearchResultTapped(const RecordRepresentation&) override {}
    // Empty: no search component reloads.
    void reload() final {}

private:
    std::string searchHint_ = "Search";
    platform::reactive::Published<std::string> searchTerm_{*this, std::string()};
    platform::reactive::Published<SearchState> searchState_{*this, SearchState::loading};
    platform::reactive::Published<std::shared_ptr<const RecordRows>> records_{
        *this, std::make_shared<const VectorRecordRows>(std::make_shared<const std::vector<RecordRepresentation>>())};
    platform::reactive::Published<LoadingState> loadingState_{*this, LoadingState::loading};
    double rowHeight_ = 40;
};

inline std::shared_ptr<const std::vector<RecordRepresentation>> QuorvaneSearchListViewModel::sharedRecords() const {
    const auto rows = records_.get();
    if (const auto* made = dynamic_cast<const VectorRecordRows*>(rows.get())) return made->records();
    return std::make_shared<const std::vector<RecordRepresentation>>(rows->all());
}

}  // namespace ravensel
