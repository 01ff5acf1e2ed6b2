#include "Quintarel/Classes/Presentation/ViewModels/PackletSearchListViewModel.h"

#include "Platform/Foundation/UnicodeText.h"
#include "Quintarel/Classes/Presentation/Download/PrimerViewModel.h"
#include "Quintarel/Classes/Presentation/Utils/PackletRecordUtils.h"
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
    return platform::foundation::foldedCase(platform::foundation::normalizedNFC(text), locale);
}

// The field `key` of a record when it is a text, else the empty text.
std::string_view textField(const RecordRepresentation& record, const char* key) {
    const auto& fields = record.fields();
    const auto entry = fields.find(key);
    if (entry == fields.end() || !entry->second.stringValue()) return {};
    return *entry->second.stringValue();
}

std::optional<std::string> nodeText(const kestrimo::UVMView& model, const char* key) {
    const auto entry = model.properties.find(key);
    if (entry == model.properties.end() || !entry->second.stringValue()) return std::nullopt;
    return *entry->second.stringValue();
}

// What record equality compares: id, object type, icon and colour.
using Identity = std::tuple<std::string, std::string, std::optional<std::string>, std::optional<std::string>>;

Identity identityOf(const RecordRepresentation& record) {
    return {record.recordId(), record.objectType(), record.iconUrl(), record.iconColor()};
}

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
    if (loadRecentlySearchedRecords()) removeNonPackletRecords();
    updateResults();
}

const std::vector<RecordRepresentation>& PackletSearchListViewModel::allRecords() {
    if (allRecords_) return *allRecords_;
    allRecords_.emplace();
    const auto progress = viewModel_->progressStatus.get();
    const auto primed = viewModel_->primedRecords.get();
    const auto objects = progress->objects.get();
    primed->records.read([&](const PrimedRecords::Records& records) {
        for (const auto& [objectType, list] : records) {
            const auto entry = objects.find(objectType);
            const auto objectInfo = entry == objects.end() ? std::nullopt : entry->second->objectInfo.get();
            for (const auto& record : list)
                allRecords_->push_back(PackletRecordUtils::primedRecordToRecordRepresentation(record, objectType, objectInfo));
        }
    });
    return *allRecords_;
}

void PackletSearchListViewModel::setAllRecords(std::vector<RecordRepresentation> records) {
    allRecords_ = std::move(records);
    searchKeys_.reset();
}

const std::vector<PackletSearchListViewModel::SearchKeys>& PackletSearchListViewModel::searchKeys() {
    if (searchKeys_) return *searchKeys_;
    const auto locale = platform::foundation::currentLocale();
    searchKeys_.emplace();
    searchKeys_->reserve(allRecords().size());
    for (const auto& record : allRecords())
        searchKeys_->push_back({searchKey(textField(record, PackletRecordUtils::Constants::name), locale),
                                searchKey(textField(record, PackletRecordUtils::Constants::subtitle), locale)});
    return *searchKeys_;
}

void PackletSearchListViewModel::updateResults() {
    const bool searching = !searchTerm().empty();
    auto results = searching ? filterResults() : getRecentSearchResults();
    const bool empty = results.empty();
    setRecords(std::move(results));
    using ravensel::SearchState;
    setSearchState(searching ? (empty ? SearchState::noSearchResults : SearchState::searchResults)
                             : (empty ? SearchState::noRecentSearchResults : SearchState::recentSearchResults));
}

// The keys are made once per model; each search folds only its term. Matches are counted before they are
// copied, so the result list is allocated once.
std::vector<RecordRepresentation> PackletSearchListViewModel::filterResults() {
    const auto term = searchKey(searchTerm(), platform::foundation::currentLocale());
    const auto& records = allRecords();
    const auto& keys = searchKeys();
    std::vector<std::size_t> matches;
    for (std::size_t i = 0; i < records.size(); ++i) {
        if (!isOfEntityType(records[i])) continue;
        if (keys[i].name.find(term) != std::string::npos || keys[i].subtitle.find(term) != std::string::npos)
            matches.push_back(i);
    }
    std::vector<RecordRepresentation> results;
    results.reserve(matches.size());
    for (const auto i : matches) results.push_back(records[i]);
    return results;
}

std::vector<RecordRepresentation> PackletSearchListViewModel::getRecentSearchResults() const {
    std::vector<RecordRepresentation> results;
    for (const auto& record : recentlySearchedRecords_)
        if (isOfEntityType(record)) results.push_back(record);
    return results;
}

bool PackletSearchListViewModel::isOfEntityType(const RecordRepresentation& record) const {
    return !entityType_ || record.objectType() == *entityType_;
}

void PackletSearchListViewModel::onSearchResultTapped(const RecordRepresentation& record) {
    auto& picks = recentlySearchedRecords_;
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
        recentlySearchedRecords_ = std::move(picks);
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

void PackletSearchListViewModel::removeNonPackletRecords() {
    std::set<Identity> primed;
    for (const auto& record : allRecords()) primed.insert(identityOf(record));
    const auto gone = std::erase_if(recentlySearchedRecords_,
                                    [&](const RecordRepresentation& pick) { return !primed.contains(identityOf(pick)); });
    if (gone > 0) cacheRecentlySearchedRecords();
}

void PackletSearchListViewModel::cacheRecentlySearchedRecords() const {
    if (!cache_) return;
    try {
        auto json = platform::foundation::OrderedJSON::array();
        for (const auto& record : recentlySearchedRecords_) json.push_back(record.toJSON());
        cache_->save(json.dump(), kRecentlySearchedCacheKey);
    } catch (const std::exception&) {
        // A pick that cannot be written leaves the cached picks as they were.
    }
}

}  // namespace quintarel
