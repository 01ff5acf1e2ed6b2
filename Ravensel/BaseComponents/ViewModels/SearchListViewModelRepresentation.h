// The contract between the search views and a search: the prompt, the search text the search field
// writes, the SearchState, and two hooks: updateResults() (recompute `records` and the state for the
// present search text) and onSearchResultTapped() (a result row of that record was opened). Refines the
// list contract, whose `records` and `rowHeight` the result rows use.
//
// Thread safety: main queue, like the list contract.
#pragma once

#include "Ravensel/BaseComponents/ViewModels/ListViewModelRepresentation.h"
#include "Ravensel/BaseComponents/ViewModels/SearchState.h"
#include "Ravensel/Export.h"

#include <string>

namespace ravensel {

class RAVENSEL_EXPORT SearchListViewModelRepresentation : public ListViewModelRepresentation {
public:
    // The prompt of the empty search field.
    virtual std::string searchHint() const = 0;
    virtual void setSearchHint(std::string searchHint) = 0;
    virtual std::string searchTerm() const = 0;
    virtual void setSearchTerm(std::string searchTerm) = 0;
    virtual SearchState searchState() const = 0;
    virtual void setSearchState(SearchState searchState) = 0;
    // Stores the records matching the present search text, then the state that follows from them.
    virtual void updateResults() = 0;
    // The result row of `record` (a record with an id) was tapped, before its page opens.
    virtual void onSearchResultTapped(const RecordRepresentation& record) = 0;
};

}  // namespace ravensel
