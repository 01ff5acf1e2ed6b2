/*
 * Searches primed records by name and secondary text and keeps the list of recently opened ones.
 * The rows to search are taken once through sources(), and candidates() derives folded texts from
 * them once; a search then only compares strings and publishes positions, which become records
 * when the list asks for them. With an empty search text the recent picks are published instead.
 * Those picks are loaded from the cache at creation, pruned against the primed rows, and written
 * back after a tap or a pruning that removed something.
 */
#include "Quintarel/Classes/Presentation/ViewModels/PackletSearchListViewModel.h"

#include "Platform/Foundation/UnicodeText.h"
#include "Quintarel/Classes/Presentation/Download/PrimerViewModel.h"
#include "Quintarel/Classes/Presentation/Utils/PackletRecordUtils.h"
#include "Quintarel/Classes/Presentation/Utils/PrimedRecordRows.h"
#include "Tessaline/Cache.h"
#include "Tessaline/PlatformAPI.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <set>
#include <tuple>

namespace quintarel {

namespace {

using ravensel::RecordRepresentation;

// `text` as the search compares it: canonically composed, then case folded by `locale`.
std::string searchKey(std::string_view text, std::string_view locale) {
    // Composing first makes an accented letter typed as one code point equal to the same letter
    // stored as base plus combining mark. Term and candidates must both pass through here, as they
    // are compared byte by byte.
    return platform::foundation::foldedCase(platform::foundation::normalizedNFC(text), locale);
}

// The field `key` of a record when it is a text, else the empty text.
std::string_view textField(const RecordRepresentation& record, const char* key) {
    const auto& fields = record.fields();
    const auto entry = fields.find(key);
    if (entry == fields.end() || !entry->second.stringValue()) return {};
    return *entry->second.stringValue();
}

// A missing property and one that is not a text both give nothing, but an empty text is returned
// as it is, so callers that cannot use one must test for it.
std::optional<std::string> nodeText(const kestrimo::UVMView& model, const char* key) {
    const auto entry = model.properties.find(key);
    if (entry == model.properties.end() || !entry->second.stringValue()) return std::nullopt;
    return *entry->second.stringValue();
}

// What record equality compares: id, object type, icon and colour.
using Identity = std::tuple<std::string, std::string, std::optional<std::string>, std::optional<std::string>>;

// The parts must stay in step with the tuple addIdentities builds from notes, including an absent
// rather than empty icon and colour when the type's info is unknown. Otherwise picks that are
// still primed would not be found.
Identity identityOf(const RecordRepresentation& record) {
    return {record.recordId(), record.objectType(), record.iconUrl(), record.iconColor()};
}

// The identities of the records of `rows`; primed rows give them from their notes, making no record.
void addIdentities(const ravensel::RecordRows& rows, std::set<Identity>& identities) {
    const auto* primed = dynamic_cast<const PrimedRecordRows*>(&rows);
    if (!primed) {
        for (std::size_t i = 0; i < rows.size(); ++i) identities.insert(identityOf(rows.at(i)));
        return;
    }
    const auto& info = primed->objectInfo();
    for (std::size_t i = 0; i < primed->size(); ++i)
        identities.insert({primed->note(i).id, primed->entityType(), info ? std::optional(info->iconURL) : std::nullopt,
                           info ? std::optional(info->color) : std::nullopt});
}

// Search results: positions in the searched rows, each record made when its row is asked for.
class SearchResultRows final : public ravensel::RecordRows {
public:
    // Indices into the sources and then into that source's rows: {1, 4} is the fifth row of the
    // second source.
    struct Position {
        std::uint32_t source;
        std::uint32_t row;
    };
    using Sources = std::vector<std::shared_ptr<const ravensel::RecordRows>>;

    SearchResultRows(std::shared_ptr<const Sources> sources, std::vector<Position> positions)
        : sources_(std::move(sources)), positions_(std::move(positions)) {}

    std::size_t size() const override { return positions_.size(); }
    const RecordRepresentation& at(std::size_t index) const override {
        // Only the result index is checked here; source and row rely on having been taken from
        // these same sources.
        const auto [source, row] = positions_.at(index);
        return (*sources_)[source]->at(row);
    }

private:
    // Shared ownership keeps the searched rows alive for a list still showing these results after
    // setAllRecords has replaced the model's sources.
    const std::shared_ptr<const Sources> sources_;
    const std::vector<Position> positions_;
};

std::shared_ptr<tessaline::Cache> cacheOf(const ravensel::ComponentContext& context) {
    return context.platformAPI ? context.platformAPI->cache() : nullptr;
}

}  // namespace

PackletSearchListViewModel::PackletSearchListViewModel(const kestrimo::UVMView& model,
                                                       const ravensel::ComponentContext& context,
                                                       std::shared_ptr<PrimerViewModel> viewModel)
    : viewModel_(std::move(viewModel)), cache_(cacheOf(context)) {
    if (auto hint = nodeText(model, "searchHint")) setSearchHint(*hint);
    if (auto entityType = nodeText(model, "entityType"); entityType && !entityType->empty()) entityType_ = entityType;
    // Pruning compares with all primed types, not just the node's entity type, because the cached
    // picks are shared; limiting it would delete the other types' picks from the cache. The type
    // limit is applied when results are made.
    if (loadRecentlySearchedRecords()) removeNonPackletRecords();
    updateResults();
}

const std::shared_ptr<const PackletSearchListViewModel::Sources>& PackletSearchListViewModel::sources() {
    if (sources_) return sources_;
    std::vector<std::string> types;
    // Only type names are copied during the read, so primedRecordRows is called after it has
    // ended.
    viewModel_->primedRecords.get()->records.read([&](const PrimedRecords::Records& records) {
        for (const auto& [objectType, list] : records)
            if (!list.empty()) types.push_back(objectType);
    });
    auto sources = std::make_shared<Sources>();
    // The size is tested again because the records may have changed since the names were read.
    for (const auto& objectType : types)
        if (auto rows = viewModel_->primedRecordRows(objectType); rows->size() > 0) sources->push_back(std::move(rows));
    sources_ = std::move(sources);
    return sources_;
}

const std::vector<RecordRepresentation>& PackletSearchListViewModel::allRecords() {
    if (allRecords_) return *allRecords_;
    allRecords_.emplace();
    for (const auto& rows : *sources())
        for (std::size_t i = 0; i < rows->size(); ++i) allRecords_->push_back(rows->at(i));
    return *allRecords_;
}

void PackletSearchListViewModel::setAllRecords(std::vector<RecordRepresentation> records) {
    auto shared = std::make_shared<const std::vector<RecordRepresentation>>(std::move(records));
    allRecords_ = *shared;
    sources_ = std::make_shared<const Sources>(Sources{std::make_shared<const ravensel::VectorRecordRows>(shared)});
    // Candidates hold positions in the old sources and views of their text, so they must be
    // rebuilt from the new ones. The published results stay as they are until updateResults runs.
    candidates_.reset();
}

// Primed rows give their notes' texts, so no record is made here; other rows give their records' fields.
const std::vector<PackletSearchListViewModel::Candidate>& PackletSearchListViewModel::candidates() {
    if (candidates_) return *candidates_;
    const auto locale = platform::foundation::currentLocale();
    const auto& all = *sources();
    std::size_t total = 0;
    for (const auto& rows : all) total += rows->size();
    candidates_.emplace();
    candidates_->reserve(total);
    for (std::uint32_t source = 0; source < all.size(); ++source) {
        const auto& rows = *all[source];
        const auto* primed = dynamic_cast<const PrimedRecordRows*>(&rows);
        for (std::uint32_t row = 0; row < rows.size(); ++row) {
            if (primed) {
                const auto& note = primed->note(row);
                candidates_->push_back(
                    {source, row, primed->entityType(), searchKey(note.name, locale), searchKey(note.subtitle, locale)});
            } else {
                const auto& record = rows.at(row);
                candidates_->push_back({source, row, record.objectType(),
                                        searchKey(textField(record, PackletRecordUtils::Constants::name), locale),
                                        searchKey(textField(record, PackletRecordUtils::Constants::subtitle), locale)});
            }
        }
    }
    return *candidates_;
}

void PackletSearchListViewModel::updateResults() {
    using ravensel::SearchState;
    // An empty term must not reach filterResults, where it would be found at position 0 of each
    // text and match every record of the type.
    if (!searchTerm().empty()) {
        auto results = filterResults();
        // Read before the results are moved away, since the state is chosen from it afterwards.
        const bool empty = results->size() == 0;
        setRecordRows(std::move(results));
        setSearchState(empty ? SearchState::noSearchResults : SearchState::searchResults);
        return;
    }
    auto results = getRecentSearchResults();
    const bool empty = results.empty();
    setRecords(std::move(results));
    setSearchState(empty ? SearchState::noRecentSearchResults : SearchState::recentSearchResults);
}

// The keys are made once per model; each search folds only its term and keeps the matches' positions.
std::shared_ptr<const ravensel::RecordRows> PackletSearchListViewModel::filterResults() {
    const auto term = searchKey(searchTerm(), platform::foundation::currentLocale());
    std::vector<SearchResultRows::Position> matches;
    for (const auto& candidate : candidates()) {
        if (!isOfEntityType(candidate.objectType)) continue;
        // One test for both texts adds a record once even if both match. The term "ann" finds
        // "Hannah" at position 1, so a match may start inside a word.
        if (candidate.name.find(term) != std::string::npos || candidate.subtitle.find(term) != std::string::npos)
            matches.push_back({candidate.source, candidate.row});
    }
    return std::make_shared<const SearchResultRows>(sources(), std::move(matches));
}

std::vector<RecordRepresentation> PackletSearchListViewModel::getRecentSearchResults() const {
    std::vector<RecordRepresentation> results;
    for (const auto& record : recentlySearchedRecords_)
        if (isOfEntityType(record.objectType())) results.push_back(record);
    return results;
}

// With no entity type set, all records pass. A set but empty one would match only an empty object
// type, so the constructor does not store an empty text.
bool PackletSearchListViewModel::isOfEntityType(std::string_view objectType) const {
    return !entityType_ || objectType == *entityType_;
}

void PackletSearchListViewModel::onSearchResultTapped(const RecordRepresentation& record) {
    auto& picks = recentlySearchedRecords_;
    // Removing the equal pick first keeps the list free of a second copy: with picks A, B, C,
    // tapping C gives C, A, B.
    if (auto found = std::find(picks.begin(), picks.end(), record); found != picks.end()) picks.erase(found);
    picks.insert(picks.begin(), record);
    cacheRecentlySearchedRecords();
    updateResults();
}

// True when the cache held a readable list (which then replaced the picks).
bool PackletSearchListViewModel::loadRecentlySearchedRecords() {
    if (!cache_) return false;
    const auto data = cache_->load(kRecentlySearchedCacheKey);
    if (!data) return false;
    try {
        const auto json = platform::foundation::parseJSON(*data);
        if (!json || !json->is_array()) return false;
        std::vector<RecordRepresentation> picks;
        for (const auto& element : *json) picks.push_back(RecordRepresentation::fromJSON(element, {}));
        // Replaced only after all elements have been read, so an exception halfway through leaves
        // the current picks whole instead of mixing in part of the cached list.
        recentlySearchedRecords_ = std::move(picks);
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

void PackletSearchListViewModel::removeNonPackletRecords() {
    std::set<Identity> primed;
    for (const auto& rows : *sources()) addIdentities(*rows, primed);
    // A pick stays only if id, object type, icon and colour all equal those of a primed record.
    const auto gone = std::erase_if(recentlySearchedRecords_,
                                    [&](const RecordRepresentation& pick) { return !primed.contains(identityOf(pick)); });
    // Creating a model writes to the cache only when pruning changed the list.
    if (gone > 0) cacheRecentlySearchedRecords();
}

void PackletSearchListViewModel::cacheRecentlySearchedRecords() const {
    // Without a cache the picks last only as long as this model.
    if (!cache_) return;
    try {
        auto json = platform::foundation::OrderedJSON::array();
        for (const auto& record : recentlySearchedRecords_) json.push_back(record.toJSON());
        // Handed over: the main queue does not wait for the disk.
        cache_->saveHandedOver(json.dump(), kRecentlySearchedCacheKey);
    } catch (const std::exception&) {
        // A pick that cannot be written leaves the cached picks as they were.
    }
}

}  // namespace quintarel
