// The offline search of primed records: finds, among the records the primer has primed, those whose
// name or secondary text contains the search text (case folded by the current locale, accents counting),
// optionally limited to one object type, and remembers the records the user opened ("recent picks") in
// the platform cache under "recentlySearchedRecords", most recent first, shared by all object types.
//
// At creation it takes the node's "searchHint" and non-empty "entityType" texts, loads the recent picks,
// drops (and saves without) those no longer primed, and computes the results once. The primed records
// are taken at their first use and kept (later syncs do not reach an existing model) as each type's rows
// (PrimerViewModel::primedRecordRows): a search matches the notes' folded texts and publishes its results
// as rows, so a record is converted only when the list shows its row (or allRecords() or records() is read).
//
// Thread safety: main queue; it takes no lock and starts no work.
#pragma once

#include "Kestrimo/UVM/UVMView.h"
#include "Quintarel/Export.h"
#include "Ravensel/BaseComponents/ViewModels/QuorvaneSearchListViewModel.h"
#include "Ravensel/Mapper/ComponentContext.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tessaline {
class Cache;
}

namespace quintarel {

class PrimerViewModel;

class QUINTAREL_EXPORT PackletSearchListViewModel final : public ravensel::QuorvaneSearchListViewModel {
public:
    static constexpr const char* kRecentlySearchedCacheKey = "recentlySearchedRecords";

    PackletSearchListViewModel(const kestrimo::UVMView& model, const ravensel::ComponentContext& context,
                               std::shared_ptr<PrimerViewModel> viewModel);

    // A non-empty search text: the primed records whose "Name", else "Subtitle", contains it, in primed
    // order (state searchResults, or noSearchResults when none). An empty one: the recent picks (state
    // recentSearchResults, or noRecentSearchResults). Both limited to `entityType` when it is set.
    void updateResults() override;
    // Moves `record` to the front of the recent picks (or adds it there), saves them and updates the
    // results.
    void onSearchResultTapped(const ravensel::RecordRepresentation& record) override;

    // Every primed record (or the records set), converted at the first read.
    const std::vector<ravensel::RecordRepresentation>& allRecords();
    // Searches `records` from now on instead of the primed records.
    void setAllRecords(std::vector<ravensel::RecordRepresentation> records);
    const std::vector<ravensel::RecordRepresentation>& recentlySearchedRecords() const { return recentlySearchedRecords_; }
    void setRecentlySearchedRecords(std::vector<ravensel::RecordRepresentation> records) {
        recentlySearchedRecords_ = std::move(records);
    }
    const std::optional<std::string>& entityType() const { return entityType_; }
    void setEntityType(std::optional<std::string> entityType) { entityType_ = std::move(entityType); }

private:
    using Sources = std::vector<std::shared_ptr<const ravensel::RecordRows>>;
    // One record the search can find: its row in the sources, its object type (a view of text the sources
    // hold) and its name and secondary text, case folded for matching.
    struct Candidate {
        std::uint32_t source;
        std::uint32_t row;
        std::string_view objectType;
        std::string name;
        std::string subtitle;
    };

    std::shared_ptr<const ravensel::RecordRows> filterResults();
    std::vector<ravensel::RecordRepresentation> getRecentSearchResults() const;
    bool loadRecentlySearchedRecords();
    void removeNonPackletRecords();
    void cacheRecentlySearchedRecords() const;
    bool isOfEntityType(std::string_view objectType) const;
    // The rows searched: the primed types' rows, taken at the first call, or the records set.
    const std::shared_ptr<const Sources>& sources();
    const std::vector<Candidate>& candidates();

    const std::shared_ptr<PrimerViewModel> viewModel_;
    const std::shared_ptr<tessaline::Cache> cache_;
    std::vector<ravensel::RecordRepresentation> recentlySearchedRecords_;
    std::shared_ptr<const Sources> sources_;
    std::optional<std::vector<ravensel::RecordRepresentation>> allRecords_;  // made from sources_
    std::optional<std::vector<Candidate>> candidates_;                      // made from sources_
    std::optional<std::string> entityType_;
};

}  // namespace quintarel
